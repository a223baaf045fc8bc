#!/usr/bin/env bash
# Builds every fuzz target of tests/fuzz with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) into build-fuzz/ (or $FUZZ_BUILD_DIR) and runs each for
# $FUZZ_SECONDS seconds (30) from its seed corpus, up to $FUZZ_JOBS (else $JOBS) at a time. Exits
# non-zero when a target crashes; the input that did it is kept under build-fuzz/fuzz-run/<target>/.
# --build-only builds the targets and runs none.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-30}
jobs=${JOBS:-$(nproc)}
# Fuzz targets share nothing and wait on nothing, so they may take every processor.
runs=${FUZZ_JOBS:-$jobs}

"$root/scripts/deps.sh"
flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
if [ ! -f "$build/CMakeCache.txt" ]; then
  gen=()
  if command -v ninja >/dev/null 2>&1; then gen=(-G Ninja); fi
  cmake -S "$root" -B "$build" "${gen[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DTAVRIN_FUZZ=ON -DTAVRIN_BUILD_BENCH=OFF
fi
cmake --build "$build" --target fuzz_all --parallel "${BUILD_JOBS:-$jobs}"
if [ "${1:-}" = --build-only ]; then exit 0; fi

list=$build/fuzz_targets.txt
run=$build/fuzz-run
rm -rf "$run"
mkdir -p "$run"
# intercept_tls_get_addr=0: see scripts/sanitize.sh (the same fault is in this runtime).
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0}
export QT_QPA_PLATFORM=offscreen

# One target: new inputs go to its own folder, the seed corpus is only read.
# Its temporary files go to a folder of its own, removed after it even when a crash ended the
# target before its own cleanup.
# A target may name libFuzzer options of its own in a file "libfuzzer-options" beside its corpus.
fuzz_one() {
  local name=$1 corpus=$2 dir=$run/$1 rc=0 own=()
  if [ -f "$corpus/../libfuzzer-options" ]; then read -ra own <"$corpus/../libfuzzer-options"; fi
  mkdir -p "$dir/new" "$dir/tmp"
  (cd "$dir" && TMPDIR="$dir/tmp" "$build/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
     -print_final_stats=1 "${own[@]}" -artifact_prefix="$dir/" "$dir/new" "$corpus") >"$dir/log" 2>&1 || rc=$?
  rm -rf "$dir/tmp"
  return "$rc"
}

declare -A names=()
running=0
failed=0
wait_one() {
  local pid rc=0
  wait -n -p pid || rc=$?
  running=$((running - 1))
  if [ "$rc" -ne 0 ]; then
    failed=1
    echo "fuzz: ${names[$pid]} CRASHED (exit $rc); log and input in $run/${names[$pid]}/"
    tail -n 40 "$run/${names[$pid]}/log"
  fi
}
while IFS=$'\t' read -r name corpus; do
  [ -n "$name" ] || continue
  if [ "$running" -ge "$runs" ]; then wait_one; fi
  fuzz_one "$name" "$corpus" &
  names[$!]=$name
  running=$((running + 1))
done <"$list"
while [ "$running" -gt 0 ]; do wait_one; done

# What each target ran, for the CI log.
while IFS=$'\t' read -r name _; do
  [ -n "$name" ] || continue
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$run/$name/log" | tail -n 1)
  echo "fuzz: $name executions=${execs:-?}"
done <"$list"
if [ "$failed" -ne 0 ]; then
  echo "fuzz: a target crashed; save its input as tests/fuzz/<target>/corpus/crash-<what> once fixed"
  exit 1
fi
