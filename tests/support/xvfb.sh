#!/usr/bin/env bash
# start FILE: starts one Xvfb and writes its display number to FILE; stop FILE: ends it.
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
    printf ':%s\n%s\n' "$num" "$pid" >"$file"
    echo "Xvfb on :$num (pid $pid)"
    ;;
  stop)
    [ -f "$file" ] || exit 0
    kill "$(sed -n 2p "$file")" 2>/dev/null
    rm -f "$file"
    ;;
esac
exit 0
