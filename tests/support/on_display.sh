#!/usr/bin/env bash
# Runs a test on the shared Xvfb whose display the fixture wrote to $1.
set -u
file=$1; shift
if [ -f "$file" ]; then
  DISPLAY=$(sed -n 1p "$file"); export DISPLAY
elif [ -z "${DISPLAY:-}" ]; then
  echo "no Xvfb display: run this test through ctest"; exit 1
fi
# The web engine refuses to start as root with its sandbox on; a normal user keeps it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
export QT_QPA_PLATFORM=xcb
exec "$@"
