#!/usr/bin/env bash
# Runs a command with its room objects on a private loopback room server:
#   with_roomd.sh ROOMD COMMAND...
# The server lives in a fresh owner-only folder and goes when the command ends, however it ends.
# Its ticket key is made there too; the command finds it through TAVRIN_ROOM_TICKET_KEY, so the
# tickets the tests sign are the server's.
set -u
roomd=$1; shift
dir=$(mktemp -d) || exit 1
chmod 700 "$dir"
(umask 077 && head -c 32 /dev/urandom >"$dir/ticket.key") || exit 1
mkfifo "$dir/out"
exec 3<>"$dir/out"
"$roomd" --ticket-key "$dir/ticket.key" --socket "$dir/room.sock" --exit-with-parent >&3 2>"$dir/err" &
pid=$!
cleanup() { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
# roomd says "listening PATH" once it accepts connections.
if ! read -r -t 10 -u 3 word _ || [ "$word" != listening ]; then
  echo "roomd did not start"; cat "$dir/err"; exit 1
fi
export TAVRIN_ROOM_SERVER="$dir/room.sock"
export TAVRIN_ROOM_TICKET_KEY="$dir/ticket.key"
"$@"
