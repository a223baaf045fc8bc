#!/bin/sh
# Replays a corpus through a fuzz target with TMPDIR set to a folder of its own, and fails when
# the target leaves anything behind there. Qt's runtime folder, which it would make under TMPDIR
# when XDG_RUNTIME_DIR is unset, gets a folder of its own too: it is Qt's, not the target's.
# Usage: replay_clean.sh <target binary> <corpus or input> ...
tmp=$(mktemp -d) || exit 1
runtime=$(mktemp -d) || { rm -rf "$tmp"; exit 1; }
TMPDIR=$tmp XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$runtime} "$@"
rc=$?
left=$(ls -A "$tmp")
rm -rf "$tmp" "$runtime"
if [ -n "$left" ]; then
  echo "left behind in the temporary folder: $left" >&2
  exit 1
fi
exit "$rc"
