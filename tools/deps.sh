#!/usr/bin/env bash
# Installs the Debian packages one use of the tree needs, when missing:
#   tools/deps.sh run    building and running the program on the bench
#   tools/deps.sh test   that and what the tests need (DOSBox, GoogleTest,
#                        nasm, clang for the fuzzer, python3, a virtual X
#                        server and xdotool for the window's tests)
#   tools/deps.sh dosbox-card
#                        what running and building DOSBox with the card in a
#                        slot needs (tools/dosbox-card): the run packages,
#                        Debian's tools to fetch and unpack a source package
#                        and DOSBox's build dependencies (SDL 1.2, libpng, the
#                        autotools its tree is regenerated with)
# Exit status 69 (EX_UNAVAILABLE) when a package is missing and cannot be
# installed. Once every package was found, a stamp in build/ records the
# list; while the package database is not newer than the stamp, nothing is
# asked again.
set -euo pipefail
cd "$(dirname "$0")/.."
run_packages=(cmake ninja-build g++ binutils pkg-config libpng-dev libsdl2-dev libx11-dev zlib1g-dev
              libunicorn-dev console-setup-linux)
test_packages=(clang libclang-rt-14-dev libgtest-dev nasm python3 dosbox xvfb xauth xdotool)
# DOSBox's other build dependencies (SDL_net, SDL_sound, ALSA, ncurses) are
# for its modem, CD images, MIDI and debugger, which these runs do not use:
# its configure leaves them out.
dosbox_card_packages=(dpkg-dev make patch autoconf automake libsdl1.2-dev)
case "${1:-test}" in
    run) packages=("${run_packages[@]}") ;;
    test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
    dosbox-card) packages=("${run_packages[@]}" "${dosbox_card_packages[@]}") ;;
    *)
        echo "usage: tools/deps.sh [run|test|dosbox-card]" >&2
        exit 64
        ;;
esac

stamp=build/.deps-${1:-test}
database=/var/lib/dpkg/status
if [ -f "$stamp" ] && [ "$stamp" -nt "$database" ] && [ "$(<"$stamp")" = "${packages[*]}" ]; then
    exit 0
fi

# One query for all of them; a package that is not known at all has no line.
installed=$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null |
            awk '$NF == "installed" { print $1 }' || true)
missing=()
for p in "${packages[@]}"; do
    grep -qxF -- "$p" <<<"$installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing missing packages: ${missing[*]}" >&2
    if [ "$(id -u)" -eq 0 ]; then
        as_root=()
    elif command -v sudo >/dev/null 2>&1; then
        as_root=(sudo)
    else
        echo "error: packages missing (${missing[*]}) and neither root nor sudo is available;" >&2
        echo "       install them with: apt-get install ${missing[*]}" >&2
        exit 69
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${as_root[@]}" apt-get update -qq >&2 || true
    if ! "${as_root[@]}" apt-get install -y -qq "${missing[@]}" >&2; then
        echo "error: could not install ${missing[*]}" >&2
        exit 69
    fi
fi
mkdir -p build
echo "${packages[*]}" >"$stamp"
