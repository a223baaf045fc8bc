#!/usr/bin/env bash
# Builds the tests whose threads share state with the GUI thread (shared-screen pictures from the
# room's thread, digital pen input from the pen threads, camera frames into the peer tiles) with ThreadSanitizer into build-tsan/ (or
# $TSAN_BUILD_DIR) and runs those cases. Fails on a failed case and on any report.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TSAN_BUILD_DIR:-$root/build-tsan}
jobs=${JOBS:-$(nproc)}

flags="-fsanitize=thread -fno-omit-frame-pointer"
opt="-O1 -g1 -DNDEBUG"
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
    -DTAVRIN_BUILD_BENCH=OFF
fi
cmake --build "$build" --parallel "${BUILD_JOBS:-$jobs}" --target tst_canvasthreads tst_roomscreen tst_videoframes tst_peerroom

logs=$build/tsan-logs
rm -rf "$logs"
mkdir -p "$logs"
export TSAN_OPTIONS="suppressions=$root/tests/classroom/tsan.supp:log_path=$logs/tsan:halt_on_error=0"
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software

status=0
run() {
  echo "== $*"
  "$@" || status=1
}
run "$build/bin/tst_roomscreen"
run "$build/bin/tst_videoframes"
run "$build/bin/tst_canvasthreads"
# Peer tiles: frames from a puppet's thread while tiles are bound, hidden and rebound.
run "$build/bin/tst_peerroom" framesFromAPuppet rebindingUnderFrames

if compgen -G "$logs/tsan*" >/dev/null; then
  echo "ThreadSanitizer reports:"
  cat "$logs"/tsan*
  status=1
else
  echo "ThreadSanitizer: no reports"
fi
exit $status
