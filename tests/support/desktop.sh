#!/usr/bin/env bash
# start FILE [compositor]: starts an Xvfb of its own with a reparenting window manager (openbox)
# on it, as a user's desktop is, and writes the display, the server's and the manager's process
# ids to FILE; with "compositor" a compositing manager (xcompmgr) runs on it too, as on desktops
# that draw translucent windows. stop FILE: ends them. For the tests that drive whole programs
# through their windows.
set -u
file=$2
case "$1" in
  start)
    if [ -f "$file" ] && kill -0 "$(sed -n 2p "$file")" 2>/dev/null; then exit 0; fi
    command -v openbox >/dev/null || { echo "no openbox: scripts/deps.sh installs it"; exit 1; }
    fifo=$(mktemp -u); mkfifo "$fifo"
    setsid Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    xvfb=$!
    read -r -t 20 num <"$fifo" || { rm -f "$fifo"; kill "$xvfb" 2>/dev/null; echo "Xvfb did not start"; exit 1; }
    rm -f "$fifo"
    # openbox without the user's own configuration, so every run has the same desktop.
    config=$(mktemp -d)
    DISPLAY=:$num XDG_CONFIG_HOME=$config setsid openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # It has taken the display once it owns the window manager selection of screen 0.
    for _ in $(seq 100); do
      if DISPLAY=:$num xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then break; fi
      kill -0 "$wm" 2>/dev/null || { kill "$xvfb"; echo "openbox did not start"; exit 1; }
      sleep 0.1
    done
    cm=""
    if [ "${3:-}" = "compositor" ]; then
      command -v xcompmgr >/dev/null || { kill "$wm" "$xvfb"; echo "no xcompmgr: scripts/deps.sh installs it"; exit 1; }
      DISPLAY=:$num setsid xcompmgr >/dev/null 2>&1 &
      cm=$!
      # It composites once it owns the compositing selection, through a window it names.
      for _ in $(seq 100); do
        if DISPLAY=:$num xwininfo -root -tree 2>/dev/null | grep -q '"xcompmgr"'; then break; fi
        kill -0 "$cm" 2>/dev/null || { kill "$wm" "$xvfb"; echo "xcompmgr did not start"; exit 1; }
        sleep 0.1
      done
    fi
    printf ':%s\n%s\n%s\n%s\n%s\n' "$num" "$xvfb" "$wm" "$config" "$cm" >"$file"
    echo "desktop on :$num (Xvfb $xvfb, openbox $wm${cm:+, xcompmgr $cm})"
    ;;
  stop)
    [ -f "$file" ] || exit 0
    cm=$(sed -n 5p "$file")
    [ -n "$cm" ] && kill "$cm" 2>/dev/null
    kill "$(sed -n 3p "$file")" 2>/dev/null
    kill "$(sed -n 2p "$file")" 2>/dev/null
    rm -rf "$(sed -n 4p "$file")"
    rm -f "$file"
    ;;
esac
exit 0
