#!/usr/bin/env bash
# Installs what is missing, builds, and starts tavrin with the given arguments.
#
#   scripts/run.sh [--demo | --no-demo] [--demo-option OPTION ...] [tavrin arguments]
#
# While the build names no real service (the neutral host names of the build settings), or with
# --demo, tavrin runs against the local demo service: its own home under build/demo (settings,
# logs, cache and the web engine's certificate store; your own files are not touched), the
# service started there and stopped when tavrin ends. --no-demo runs against the configured
# service. Each --demo-option is handed to the demo service (for example --delay /path=ms).
#
#   --room-server[=SOCKET]  join rooms on a loopback room server (roomd) instead of in-process ones;
#                           starts one unless one already listens there, so programs started this
#                           way share their rooms. It keeps running afterwards. Both it and the
#                           in-process rooms admit the demo's room tickets (build/demo/room-ticket.key);
#                           the demo tells it when a teacher ends a class, so the students hear of it.
#   --classroom             a class of two: the demo service, roomd and two programs side by side,
#                           the teacher (the demo account, left) and a student (right), each in a
#                           home of its own under build/demo and signed in; ends when all have.
#                           Each program's main window and classroom window are placed in its
#                           column of the screen as they open (with xdotool, when installed).
#   --students N            with --classroom: N students (1 or 2; 2 makes a third program, the
#                           demo's second student, so that a contest has a member in each team).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

mode=auto
classroom=
demo_options=()
args=()
room_socket=
students=1
while [ $# -gt 0 ]; do
  case "$1" in
    --demo) mode=demo ;;
    --no-demo) mode=real ;;
    --demo-option)
      [ $# -ge 2 ] || { echo "run.sh: --demo-option needs a value" >&2; exit 2; }
      demo_options+=("$2"); shift ;;
    --classroom) classroom=1; mode=demo; [ -n "$room_socket" ] || room_socket=default ;;
    --students)
      [ $# -ge 2 ] || { echo "run.sh: --students needs a number" >&2; exit 2; }
      students=$2; shift ;;
    --students=*) students=${1#--students=} ;;
    --room-server) room_socket=default ;;
    --room-server=*) room_socket=${1#--room-server=} ;;
    *) args+=("$1") ;;
  esac
  shift
done

case "$students" in
  1|2) ;;
  *) echo "run.sh: --students takes 1 or 2" >&2; exit 2 ;;
esac

"$root/scripts/deps.sh"
"$root/scripts/build.sh"

if [ "$mode" = auto ]; then
  domain=$(sed -n 's/^TAVRIN_SERVICE_DOMAIN:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
  case "$domain" in
    ""|*.invalid|*.example|*.test|example.*) mode=demo ;;
    *) mode=real ;;
  esac
fi
if [ "$mode" = real ]; then
  if [ -n "$room_socket" ]; then
    echo "run.sh: --room-server needs the demo service: its tickets are signed with the demo's key" >&2
    exit 2
  fi
  exec "$build/bin/tavrin" "${args[@]}"
fi

demo=$build/demo
service_dir=$demo/service
home=$demo/home
mkdir -p "$home/config" "$home/data" "$home/cache"
rm -rf "$service_dir"
mkdir -p "$service_dir"

# The log uploader of an earlier demo run may still be trying the service that run stopped (it
# ends on its own within a minute). It is ended here, matched by its exact command line, so
# that this run's uploader sends what is left in the queue; the queue itself is kept as it is.
pkill -TERM -u "$(id -u)" -x -f "$(realpath "$build")/bin/logferry $home/data/Tavrin/log/upload_info" 2>/dev/null || true

# The display of the caller keeps working under the demo home.
xauth=${XAUTHORITY:-$HOME/.Xauthority}
# The room tickets are signed with a key kept across runs, so that a room server started by an
# earlier run admits the programs of this one.
ticket_key=$demo/room-ticket.key
if [ -n "$room_socket" ]; then
  # The room server starts first, so that the service can tell it when a class ends; the key is
  # made here when there is none yet (the service keeps one it finds).
  if [ ! -f "$ticket_key" ]; then
    (umask 077 && head -c 32 /dev/urandom >"$ticket_key")
  fi
  socket_args=()
  [ "$room_socket" = default ] || socket_args=(--socket "$room_socket")
  started=$(mktemp)
  # roomd says "listening PATH" once it serves; it refuses to start over a live server, and in a
  # socket folder that is not private to this user.
  # It keeps its rooms in a folder of the demo's, so that a roomd started again with the same
  # command (after a crash, say) has the class's boards as they were.
  room_state=$demo/rooms
  roomd_command=("$build/bin/roomd" --ticket-key "$ticket_key" "${socket_args[@]}" --state-dir "$room_state")
  nohup "${roomd_command[@]}" >"$started" 2>&1 &
  room_socket=
  for _ in $(seq 50); do
    if grep -q '^listening ' "$started"; then
      room_socket=$(sed -n 's/^listening //p' "$started" | head -n1)
      # A new server: the rooms of an earlier run are not this one's (none is open before the
      # programs join).
      find "$room_state" -maxdepth 1 -name 'room-*.journal' -delete
      echo "roomd started at $room_socket (pid $!): ${roomd_command[*]}"; break
    fi
    if ! kill -0 $! 2>/dev/null; then
      room_socket=$(sed -n 's/.*already listens at //p' "$started" | head -n1)
      [ -n "$room_socket" ] || { cat "$started"; rm -f "$started"; exit 1; }
      echo "roomd already listens at $room_socket"; break
    fi
    sleep 0.1
  done
  rm -f "$started"
  [ -n "$room_socket" ] || { echo "run.sh: roomd did not start" >&2; exit 1; }
  export TAVRIN_ROOM_SERVER=$room_socket
fi
room_server_args=()
[ -z "$room_socket" ] || room_server_args=(--room-server "$room_socket")
"$build/bin/demoservice" "$service_dir" --ticket-key "$ticket_key" "${room_server_args[@]}" "${demo_options[@]}" &
service_pid=$!
stop_service() {
  if kill -0 "$service_pid" 2>/dev/null; then
    kill -TERM "$service_pid" 2>/dev/null || true
    wait "$service_pid" 2>/dev/null || true
  fi
}
trap stop_service EXIT
trap 'exit 130' INT TERM

description=$service_dir/service.json
for _ in $(seq 1 300); do
  [ -f "$description" ] && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "run.sh: the demo service did not start" >&2
    exit 1
  fi
  sleep 0.1
done
[ -f "$description" ] || { echo "run.sh: no description file from the demo service" >&2; exit 1; }

# The web engine trusts the certificates of the NSS store in its home: the demo authority,
# made anew by every start of the service, replaces the one of the last run.
trust_demo() {
  local nssdb=$1/.pki/nssdb
  mkdir -p "$nssdb"
  if [ ! -f "$nssdb/cert9.db" ]; then
    certutil -N -d "sql:$nssdb" --empty-password
  fi
  certutil -D -d "sql:$nssdb" -n "tavrin demo authority" 2>/dev/null || true
  certutil -A -d "sql:$nssdb" -n "tavrin demo authority" -t "C,," -i "$service_dir/ca.pem"
}
trust_demo "$home"

# The N-th value of a text field of the description: the demo account's first, then those of
# the further accounts.
field() { sed -n "s/^ *\"$1\": *\"\\([^\"]*\\)\".*/\\1/p" "$description" | sed -n "${2:-1}p"; }
echo "Demo service is running. Sign in with:"
echo "  phone number: $(field phone)"
echo "  password:     $(field password)"
echo "  SMS code:     $(field sms_code)"
if [ -n "$(field phone 2)" ]; then
  echo "or as a student of the same courses:"
  echo "  phone number: $(field phone 2)"
  echo "  password:     $(field password 2)"
fi


if [ -n "$classroom" ]; then
  pids=()
  names=(teacher student student2)
  programs=$((students + 1))
  if [ "$(field phone "$programs")" = "" ]; then
    echo "run.sh: the demo has no account for program $programs" >&2
    exit 1
  fi
  for i in $(seq 0 $((programs - 1))); do
    h=$demo/${names[$i]}
    mkdir -p "$h/config" "$h/data" "$h/cache"
    trust_demo "$h"
    "$build/bin/demosignin" "$description" "$h" "$i"
    # In a home of its own under the demo folder, with the home's settings, logs and cache.
    env HOME="$h" XDG_CONFIG_HOME="$h/config" XDG_DATA_HOME="$h/data" XDG_CACHE_HOME="$h/cache" \
      XAUTHORITY="$xauth" TAVRIN_SERVICE_FILE="$description" "$build/bin/tavrin" noCheckUpdate "${args[@]}" &
    pids+=($!)
  done
  placer=
  stop_programs() {
    [ -z "$placer" ] || kill -TERM "$placer" 2>/dev/null || true
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    wait "${pids[@]}" 2>/dev/null || true
    stop_service
  }
  trap stop_programs EXIT
  # Side by side, each program in its column of the screen: every large window of a program (its
  # main window, then its classroom window, which centres itself when it opens) is moved into
  # the column once, when it first shows; dialogs and pop-ups are left where they open.
  if command -v xdotool >/dev/null; then
    read -r width height < <(xdotool getdisplaygeometry)
    column=$((width / programs))
    (
      declare -A placed=()
      while :; do
        alive=
        for i in "${!pids[@]}"; do
          kill -0 "${pids[$i]}" 2>/dev/null || continue
          alive=1
          for id in $(xdotool search --onlyvisible --pid "${pids[$i]}" 2>/dev/null || true); do
            [ -z "${placed[$id]:-}" ] || continue
            eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)" || continue
            if [ "${WIDTH:-0}" -ge 800 ] && [ "${HEIGHT:-0}" -ge 500 ]; then
              xdotool windowsize "$id" "$column" "$height" windowmove "$id" $((i * column)) 0 2>/dev/null || true
              placed[$id]=1
            fi
          done
        done
        [ -n "$alive" ] || exit 0
        sleep 0.5
      done
    ) &
    placer=$!
  fi
  if [ "$programs" -eq 3 ]; then
    echo "The teacher (left) and two students (middle, right) are signed in; enter a running course from the schedule of each."
  else
    echo "The teacher (left) and the student (right) are signed in; enter a running course from the schedule of each."
  fi
  rc=0
  for pid in "${pids[@]}"; do wait "$pid" || rc=$?; done
  exit $rc
fi

set +e
env HOME="$home" TAVRIN_ROOM_TICKET_KEY="$ticket_key" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
  XAUTHORITY="$xauth" TAVRIN_SERVICE_FILE="$description" "$build/bin/tavrin" "${args[@]}"
rc=$?
set -e
exit $rc
