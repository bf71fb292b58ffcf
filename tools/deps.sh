#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail
packages=(cmake make g++ clang libclang-rt-14-dev libgtest-dev libpng-dev libsdl2-dev zlib1g-dev pkg-config
          libunicorn-dev console-setup-linux dosbox nasm binutils python3)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing missing packages: ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "error: packages missing (${missing[*]}) and neither root nor sudo is available;" >&2
    echo "       install them with: apt-get install ${missing[*]}" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq >&2 || true
if ! "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >&2; then
    echo "error: could not install ${missing[*]}" >&2
    exit 1
fi
