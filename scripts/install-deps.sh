#!/usr/bin/env bash
# Installs the Debian 12 packages Timber Haul needs to build, test and run.
# Only missing packages are installed; needs root (or sudo) when anything is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache clang-format
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libglm-dev
  libbullet-dev libbox2d-dev libimgui-dev libstb-dev
  libsqlite3-dev sqlite3 libcurl4-openssl-dev libcpp-httplib-dev
  nlohmann-json3-dev libspdlog-dev libfmt-dev
  fonts-dejavu-core xvfb xauth mesa-utils libgl1-mesa-dri libegl1 xdg-utils
  mosquitto mosquitto-clients libmosquitto-dev libpugixml-dev
  clang libfuzzer-14-dev libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "install-deps: installing ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "install-deps: missing packages (${missing[*]}) and not root; run this script as root" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
