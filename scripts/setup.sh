#!/usr/bin/env bash
# Installs what building and testing Quenvale needs on Debian 12, and only what is missing.
# Arguments name further packages to install the same way (the benchmark's peers).
set -euo pipefail

packages=(cmake g++ make python3 mingw-w64 wine xvfb xdotool imagemagick x11-utils
          libgtest-dev clang libclang-rt-14-dev)
i386_packages=(wine32:i386)

missing=()
for p in "${packages[@]}" "${i386_packages[@]}" "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
