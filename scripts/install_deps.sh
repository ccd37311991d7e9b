#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the client need.
# Runs apt-get only when something is missing, and `apt-get update` at most once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev
  protobuf-compiler libprotobuf-dev
  libssl-dev openssl zlib1g-dev
  libogg-dev libvorbis-dev portaudio19-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils xclip libx11-dev
  fontconfig fonts-dejavu-core
  pulseaudio pulseaudio-utils libasound2-plugins
  libxml2-utils python3 nginx
  clang libclang-rt-14-dev lld
  libre2-dev
  libspeechd-dev speech-dispatcher
  dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 python3-gi libgtk-3-dev
  desktop-file-utils appstream lintian dpkg-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo_cmd=""
  if [ "$(id -u)" != 0 ]; then sudo_cmd="sudo"; fi
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
