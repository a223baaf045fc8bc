#!/usr/bin/env bash
# Installs what is missing, builds, and starts tavrin with the given arguments.
#   --room-server[=SOCKET]  join rooms on a loopback room server (roomd) instead of in-process ones;
#                           starts one unless one already listens there, so programs started this
#                           way share their rooms. It keeps running afterwards.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}

# --- room server ---
args=()
room_socket=
for a in "$@"; do
  case $a in
    --room-server) room_socket=default ;;
    --room-server=*) room_socket=${a#--room-server=} ;;
    *) args+=("$a") ;;
  esac
done
if [ -n "$room_socket" ]; then
  if [ "$room_socket" = default ]; then
    runtime=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -un)}
    mkdir -p -m 700 "$runtime"
    room_socket=$runtime/tavrin-room.sock
  fi
  started=$(mktemp)
  # roomd says "listening" once it serves; it refuses to start over a live server.
  nohup "$build/bin/roomd" --socket "$room_socket" >"$started" 2>&1 &
  for _ in $(seq 50); do
    if grep -q '^listening ' "$started"; then echo "roomd started at $room_socket (pid $!)"; break; fi
    if ! kill -0 $! 2>/dev/null; then
      grep -q 'already listens' "$started" || { cat "$started"; rm -f "$started"; exit 1; }
      echo "roomd already listens at $room_socket"; break
    fi
    sleep 0.1
  done
  rm -f "$started"
  export TAVRIN_ROOM_SERVER=$room_socket
fi
set -- ${args[@]+"${args[@]}"}
# --- end room server ---

exec "$build/bin/tavrin" "$@"
