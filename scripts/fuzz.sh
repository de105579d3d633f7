#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer + AddressSanitizer + UBSan) into build-fuzz/ and runs
# each for a fixed time. A crash, a leak, an input taking over 5 s or more than 1 GB of memory
# fails the run; the failing input is kept in build-fuzz/artifacts/<target>/.
#
#   FUZZ_SECONDS   time per target (default 30)
#   FUZZ_JOBS      targets run at once (default: the number of cores)
#   FUZZ_TARGETS   space-separated subset, e.g. "cookies xml_doc" (default: all)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${FUZZ_SECONDS:-30}
jobs=${FUZZ_JOBS:-$(nproc)}
build="$here/build-fuzz"
cxx=${FUZZ_CXX:-clang++-14}
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH="$symbolizer"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DORVANTA_FUZZ=ON >/dev/null
# The demo marketplace is built too: this clang build is where the thread-safety analysis of the
# core and the demo runs (-Wthread-safety as an error), so a wrongly locked access stops here.
cmake --build "$build" -j "$jobs" --target fuzz_targets orvanta_demo_market

if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
else
  targets=()
  for f in "$here"/tests/fuzz/*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

run_one() {
  local t=$1 here=$2 build=$3 seconds=$4
  local work="$build/corpus-work/$t" artifacts="$build/artifacts/$t" log="$build/logs/$t.log"
  mkdir -p "$work" "$artifacts" "$(dirname "$log")"
  local dict=()
  [ -f "$here/tests/fuzz/$t.dict" ] && dict=(-dict="$here/tests/fuzz/$t.dict")
  # New inputs go into the work folder; the checked-in seeds stay as they are.
  if ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/fuzz/fuzz_$t" "${dict[@]}" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=1024 \
      -malloc_limit_mb=1024 -max_len=16384 -print_final_stats=1 -artifact_prefix="$artifacts/" \
      "$work" "$here/tests/fuzz/corpus/$t" >"$log" 2>&1; then
    local execs units
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    units=$(find "$work" "$here/tests/fuzz/corpus/$t" -type f | wc -l)
    printf 'fuzz_%-16s ok      %10s runs  %5s inputs\n' "$t" "${execs:-?}" "$units"
  else
    printf 'fuzz_%-16s FAILED  (log %s)\n' "$t" "$log"
    grep -E 'ERROR|SUMMARY|property violated|Test unit written' "$log" | head -5
    return 1
  fi
}
export -f run_one

printf '%s\n' "${targets[@]}" |
  xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$here" "$build" "$seconds"
