#!/usr/bin/env bash
# start FILE [wm]: starts one Xvfb and writes its display number to FILE; with "wm" the display has
# a second X screen and a reparenting window manager (openbox) runs on each screen, as on a
# user's desktop of two screens. stop FILE: ends them.
# FILE holds the display, the Xvfb's process id and, with window managers, their process ids.
set -u
file=$2
case "$1" in
  start)
    if [ -f "$file" ] && kill -0 "$(sed -n 2p "$file")" 2>/dev/null; then exit 0; fi
    fifo=$(mktemp -u); mkfifo "$fifo"
    second=()
    [ "${3:-}" = "wm" ] && second=(-screen 1 1280x800x24)
    setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 "${second[@]}" -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    pid=$!
    read -r -t 20 num <"$fifo" || { rm -f "$fifo"; echo "Xvfb did not start"; exit 1; }
    rm -f "$fifo"
    wmpid=""
    if [ "${3:-}" = "wm" ]; then
      command -v openbox >/dev/null || { kill "$pid"; echo "openbox is missing (scripts/deps.sh)"; exit 1; }
      # openbox manages one screen and runs its start-up command once it does: the tests start
      # after both screens have theirs.
      for screen in 0 1; do
        ready=$(mktemp -u)
        DISPLAY=":$num.$screen" setsid openbox --sm-disable --startup "touch $ready" >/dev/null 2>&1 &
        wmpid="$wmpid${wmpid:+ }$!"
        for _ in $(seq 200); do [ -e "$ready" ] && break; sleep 0.1; done
        if [ ! -e "$ready" ]; then
          kill $wmpid "$pid" 2>/dev/null; echo "openbox did not start on :$num.$screen"; exit 1
        fi
        rm -f "$ready"
      done
    fi
    printf ':%s\n%s\n%s\n' "$num" "$pid" "$wmpid" >"$file"
    echo "Xvfb on :$num (pid $pid)${wmpid:+ with openbox (pid $wmpid)}"
    ;;
  stop)
    [ -f "$file" ] || exit 0
    wmpid=$(sed -n 3p "$file")
    # shellcheck disable=SC2086 # one id per window manager
    [ -n "$wmpid" ] && kill $wmpid 2>/dev/null
    kill "$(sed -n 2p "$file")" 2>/dev/null
    rm -f "$file"
    ;;
esac
exit 0
