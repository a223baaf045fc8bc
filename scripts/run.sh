#!/usr/bin/env bash
# Installs what is missing, builds, and starts tavrin with the given arguments.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
exec "$build/bin/tavrin" "$@"
