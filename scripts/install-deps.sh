#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need, and
# any further packages named as arguments (for the fuzz, package, memory-check,
# benchmark and lint scripts). Every script installs through this one.
# Idempotent: does nothing when everything is present.
#   scripts/install-deps.sh [PACKAGE...]
#   scripts/install-deps.sh --only PACKAGE...   just those (a script that builds nothing)
set -euo pipefail

if [ "${1:-}" = "--only" ]; then
    shift
    [ $# -gt 0 ] || { echo "install-deps: --only needs package names" >&2; exit 1; }
    packages=("$@")
else
    # BLAKE3's C library where the distribution packages one (Debian 13),
    # else the C sources of the Rust crate (Debian 12), built by CMake.
    blake3=(librust-blake3-dev)
    if apt-cache show libblake3-dev >/dev/null 2>&1; then
        blake3=(libblake3-dev)
    fi
    packages=(
        build-essential cmake ninja-build pkg-config
        qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-l10n-tools qt6-translations-l10n libgl-dev
        libssl-dev nettle-dev libxxhash-dev
        libgpgme-dev gnupg signify-openbsd minisign
        libgtest-dev libgmock-dev googletest libbenchmark-dev
        fonts-wqy-microhei
        xvfb xauth x11-utils imagemagick
        desktop-file-utils rhash appstream python3
        b3sum xxhash
        "${blake3[@]}" "$@"
    )
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
