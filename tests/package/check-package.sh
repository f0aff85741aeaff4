#!/usr/bin/env bash
# Checks the Debian package as Debian would and as a user's machine would:
# lintian finds no errors, unpacking it gives exactly the expected files, its
# dependencies were computed from the binaries, and the packaged VST3 loads
# through the host tests from where the package puts it.
# Usage: tests/package/check-package.sh <package.deb> <tq_host_tests binary>
set -euo pipefail
deb="$(realpath "$1")"
host_tests="$(realpath "$2")"
here="$(cd "$(dirname "$0")" && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== lintian"
lintian --fail-on error --info "$deb" || fail "lintian reports errors"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"

echo "== files"
(cd "$root" && find . \( -type f -o -type l \) | LC_ALL=C sort) > "$root.list"
if ! diff -u "$here/expected-files.txt" "$root.list"; then
    rm -f "$root.list"
    fail "the package's files differ from tests/package/expected-files.txt"
fi
rm -f "$root.list"

echo "== dependencies"
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libc6 libstdc++6 libfreetype6; do
    grep -q "$lib" <<<"$depends" || fail "no dependency on $lib"
done

echo "== packaged VST3 in a host"
bash "$here/../../scripts/with-display.sh" "$host_tests" "$root/usr/lib/vst3/TQ Motif Loom Pro.vst3" --gtest_brief=1

echo "== size"
du -h "$deb"
