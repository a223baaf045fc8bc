#!/bin/sh
# Runs a test where it sees only its own processes when the system allows that (a process
# namespace with its own /proc), so that programs of other test runs on a shared machine do
# not count as running. Elsewhere the test runs as it is, under its CTest resource lock.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
  exec unshare --pid --fork --mount-proc "$@"
fi
exec "$@"
