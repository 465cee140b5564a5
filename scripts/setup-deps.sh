#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing Zorvapp needs.
# Idempotent: packages already installed are skipped; nothing is fetched when all are there.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config clang clang-format
  # libraries
  libgtkmm-3.0-dev libsoup-3.0-dev glib-networking libsecret-1-dev
  nlohmann-json3-dev libsimdjson-dev libzip-dev libqrencode-dev libzbar-dev libicu-dev
  libyaml-cpp-dev libpugixml-dev libxml2-dev libssl-dev zlib1g-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev cmark
  dbus gnome-keyring libsecret-tools at-spi2-core fonts-roboto
  xvfb xauth python3-dogtail python3-yaml xdotool imagemagick python3-cryptography
  # validators of written documents
  epubcheck libreoffice-writer-nogui python3-docx
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all ${#packages[@]} packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
