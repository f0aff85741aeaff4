#!/usr/bin/env bash
# Installs what the build needs and makes sure a JUCE 8 source tree is cached.
# Idempotent: a second run on a set-up machine only checks and returns.
set -euo pipefail

JUCE_VERSION="8.0.6+ds-2"
CACHE_ROOT="${TQ_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/tq-motif-loom}"
JUCE_DIR="$CACHE_ROOT/juce-8.0.6"

log() { printf '[setup] %s\n' "$*"; }

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

PACKAGES=(
    build-essential cmake pkg-config dpkg-dev ccache git
    libpng-dev libjpeg-dev zlib1g-dev libflac-dev libvorbis-dev libogg-dev
    libasound2-dev libfreetype-dev libfontconfig1-dev libx11-dev libxrandr-dev
    libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev libgl-dev libxtst-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth openbox x11-utils fonts-dejavu-core lilv-utils lv2-dev lintian
    clang libclang-rt-14-dev clang-format
    sox libsox-fmt-all midicsv python3
    hydrogen-data aubio-tools
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        log "build packages already installed"
        return
    fi
    log "installing: ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The Debian archive this machine already uses, read from its own apt sources,
# so that no mirror is hard-wired here.
archive_uri() {
    local uri=""
    if ls /etc/apt/sources.list.d/*.sources >/dev/null 2>&1; then
        uri=$(grep -h '^URIs:' /etc/apt/sources.list.d/*.sources | tr ' ' '\n' \
              | grep -E '^https?://' | grep -v -- '-security' | head -n 1 || true)
    fi
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(grep -E '^deb ' /etc/apt/sources.list | awk '{print $2}' \
              | grep -v -- '-security' | head -n 1 || true)
    fi
    [ -n "$uri" ] || { echo "no Debian archive found in the apt sources" >&2; exit 1; }
    printf '%s' "${uri%/}"
}

fetch_juce() {
    if [ -f "$JUCE_DIR/CMakeLists.txt" ] && [ -f "$JUCE_DIR/.tq-complete" ]; then
        log "JUCE source cached at $JUCE_DIR"
        return
    fi
    local apt_root="$CACHE_ROOT/apt"
    local work="$CACHE_ROOT/download"
    rm -rf "$work" "$JUCE_DIR"
    mkdir -p "$apt_root/lists/partial" "$apt_root/archives/partial" "$apt_root/etc/preferences.d" "$work"
    local uri; uri=$(archive_uri)
    log "fetching JUCE $JUCE_VERSION source from the trixie suite of $uri"
    printf 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] %s trixie main\n' "$uri" \
        > "$apt_root/etc/sources.list"
    local opts=(
        -o "Dir::Etc::SourceList=$apt_root/etc/sources.list"
        -o "Dir::Etc::SourceParts=/dev/null"
        -o "Dir::Etc::Preferences=/dev/null"
        -o "Dir::Etc::PreferencesParts=$apt_root/etc/preferences.d"
        -o "Dir::State=$apt_root"
        -o "Dir::State::Lists=$apt_root/lists"
        -o "Dir::State::status=/var/lib/dpkg/status"
        -o "Dir::Cache=$apt_root"
        -o "Dir::Cache::Archives=$apt_root/archives"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${opts[@]}" -qq update
    (cd "$work" && apt-get "${opts[@]}" -qq source --download-only "juce=$JUCE_VERSION")
    local dsc; dsc=$(ls "$work"/juce_*.dsc | head -n 1)
    dpkg-source -x "$dsc" "$JUCE_DIR.tmp" >/dev/null
    mv "$JUCE_DIR.tmp" "$JUCE_DIR"
    touch "$JUCE_DIR/.tq-complete"
    rm -rf "$work"
    log "JUCE source unpacked at $JUCE_DIR"
}

install_packages
fetch_juce
echo "$JUCE_DIR"
