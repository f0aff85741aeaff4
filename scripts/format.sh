#!/usr/bin/env bash
# Formats the project's C++ (every tracked .cpp and .h) with clang-format and
# the checkout's .clang-format.
#   scripts/format.sh           reformats the files in place
#   scripts/format.sh --check   changes nothing; lists the files that differ
#                               from the format and fails if there are any
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
    --check) check=1 ;;
    "") ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

command -v clang-format >/dev/null || { echo "clang-format is missing: run scripts/setup.sh" >&2; exit 1; }

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')

if [ "$check" = 0 ]; then
    printf '%s\0' "${files[@]}" | xargs -0 -r -P "$(nproc)" -n 16 clang-format -i --style=file
    exit 0
fi

differ=()
for f in "${files[@]}"; do
    clang-format --style=file "$f" | cmp -s - "$f" || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
    echo "These files differ from .clang-format (scripts/format.sh reformats them):" >&2
    printf '  %s\n' "${differ[@]}" >&2
    exit 1
fi
echo "Every C++ file follows .clang-format."
