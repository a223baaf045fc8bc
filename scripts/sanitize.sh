#!/usr/bin/env bash
# Builds the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $ASAN_BUILD_DIR) and runs the test suite there. Fails on any failed test and on
# any sanitizer report, also one from a child process a test started (each report is written to
# build-asan/sanitizer-logs/). Extra arguments go to ctest; --build-only builds and runs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${ASAN_BUILD_DIR:-$root/build-asan}
jobs=${JOBS:-$(nproc)}

"$root/scripts/deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# Line tables are all a report needs; full debug information only makes the folder and the
# build several times larger and slower.
opt="-O1 -g1 -DNDEBUG"
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$opt" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$opt" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTAVRIN_BUILD_BENCH=OFF
fi
cmake --build "$build" --parallel "${BUILD_JOBS:-$jobs}"
if [ "${1:-}" = --build-only ]; then exit 0; fi

logs=$build/sanitizer-logs
rm -rf "$logs"
mkdir -p "$logs"
# intercept_tls_get_addr=0: this compiler's runtime takes a thread's dynamic TLS block for an old
# glibc layout whenever the block happens to start 16 bytes into a page, and reads a bogus address
# from before it; the leak checker's thread then dies at exit ("Tracer caught signal 11") with no
# report, now and then, failing a test that passed.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0:log_path=$logs/asan:detect_stack_use_after_return=1:suppressions=$root/scripts/sanitizers/asan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:log_path=$logs/ubsan}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0}

# Tests left out of this run, with the reason (a ctest regular expression; empty for none).
excluded=""
args=()
if [ -n "$excluded" ]; then args=(-E "$excluded"); fi

status=0
failed_log=$build/Testing/Temporary/LastTestsFailed.log
rm -f "$failed_log" "$build/Testing/Temporary/LastTest"*-nodisplay.log
(cd "$build" && ctest --output-on-failure --parallel "$jobs" -LE display "${args[@]}" "$@") || status=1
# The second run writes its own list of failures and log; this one's are kept beside them.
if [ -f "$failed_log" ]; then mv "$failed_log" "$build/Testing/Temporary/LastTestsFailed-nodisplay.log"; fi
if [ -f "$build/Testing/Temporary/LastTest.log" ]; then
  cp "$build/Testing/Temporary/LastTest.log" "$build/Testing/Temporary/LastTest-nodisplay.log"
fi
# Tests on the X display load the OpenGL drivers, which unload their libraries before the leak
# check runs, so their leaks cannot be told from ours: there, memory errors and undefined
# behaviour are checked, leaks are not.
(cd "$build" && ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0" \
   ctest --output-on-failure --parallel "$jobs" -L display "${args[@]}" "$@") || status=1
if compgen -G "$logs/*" >/dev/null; then
  echo "sanitize: sanitizer reports:"
  for f in "$logs"/*; do echo "== $f"; cat "$f"; done
  status=1
fi
exit "$status"
