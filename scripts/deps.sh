#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need.
# Idempotent: when everything is present it only runs dpkg-query (about a second).
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config ccache
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl-dev libopengl-dev
  libegl-mesa0 libgl1-mesa-dri xvfb xauth libstb-dev fonts-dejavu-core
  libbullet-dev librecast-dev nlohmann-json3-dev libsqlite3-dev libsodium-dev
  libcpp-httplib-dev libtweeny-dev libglm-dev libfmt-dev libcli11-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev clang libclang-rt-14-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then exit 0; fi
echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
