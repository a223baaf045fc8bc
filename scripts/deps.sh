#!/usr/bin/env bash
# The one list of Debian packages the build, the program and the tests need.
# Installs only what is missing; safe to run again.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ lld pkg-config clang libclang-rt-14-dev
  qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtwebengine5-dev
  libqt5webchannel5-dev qtmultimedia5-dev libqt5multimedia5-plugins libqt5svg5-dev
  libqt5charts5-dev libqt5sql5-sqlite libqt5opengl5-dev
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-controls2
  qml-module-qtquick-controls qml-module-qtwebchannel qml-module-qtmultimedia
  qml-module-qtwebengine
  libcurl4-openssl-dev zlib1g-dev libminizip-dev libyuv-dev libpoppler-qt5-dev
  libmpv-dev libssl-dev librlottie-dev libnss3-tools
  libxcb1-dev libxcb-shm0-dev libxcb-xfixes0-dev libxcb-composite0-dev libxcb-xtest0-dev
  # The local recorder: FFmpeg's encoders and muxers, sound capture through the sound server.
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev libpulse-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  ffmpeg xvfb xauth openssl sqlite3 curl fonts-wqy-microhei unicode-data dbus-daemon
  # run.sh ends a left-over demo uploader (pkill); the uploader tests see only their own
  # processes where a process namespace can be had (unshare).
  procps util-linux
  # The PDF benchmark's reference renderers.
  poppler-utils mupdf-tools
  # The zip benchmark's reference unpacker; the pointer and keys of the process tests on the
  # display (the update test, the classroom with two programs).
  unzip xdotool
  # The zip test's packages made as users make them ("zip -r").
  zip
  # The reparenting window manager of the display tests that place windows, and xprop, which
  # tells when it has taken the display.
  openbox x11-utils
  # A compositing manager: the display tests of translucent windows run once with one.
  xcompmgr
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
