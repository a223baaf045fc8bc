#!/usr/bin/env bash
# start FILE [wm]: starts one Xvfb and writes its display number to FILE; with "wm" a reparenting
# window manager (openbox) runs on it too, as on a user's desktop. stop FILE: ends them.
# FILE holds the display, the Xvfb's process id and, with a window manager, its process id.
set -u
file=$2
case "$1" in
  start)
    if [ -f "$file" ] && kill -0 "$(sed -n 2p "$file")" 2>/dev/null; then exit 0; fi
    fifo=$(mktemp -u); mkfifo "$fifo"
    setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    pid=$!
    read -r -t 20 num <"$fifo" || { rm -f "$fifo"; echo "Xvfb did not start"; exit 1; }
    rm -f "$fifo"
    wmpid=""
    if [ "${3:-}" = "wm" ]; then
      command -v openbox >/dev/null || { kill "$pid"; echo "openbox is missing (scripts/deps.sh)"; exit 1; }
      # openbox runs its start-up command once it manages the screen: the tests start after that.
      ready=$(mktemp -u)
      DISPLAY=":$num" setsid openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
      wmpid=$!
      for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.1; done
      if [ ! -e "$ready" ]; then
        kill "$wmpid" "$pid" 2>/dev/null; echo "openbox did not start on :$num"; exit 1
      fi
      rm -f "$ready"
    fi
    printf ':%s\n%s\n%s\n' "$num" "$pid" "$wmpid" >"$file"
    echo "Xvfb on :$num (pid $pid)${wmpid:+ with openbox (pid $wmpid)}"
    ;;
  stop)
    [ -f "$file" ] || exit 0
    wmpid=$(sed -n 3p "$file")
    [ -n "$wmpid" ] && kill "$wmpid" 2>/dev/null
    kill "$(sed -n 2p "$file")" 2>/dev/null
    rm -f "$file"
    ;;
esac
exit 0
