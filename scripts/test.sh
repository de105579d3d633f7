#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with ctest; then builds the
# Qt-free core with AddressSanitizer+UBSan and with ThreadSanitizer and runs the core tests there;
# last, runs every fuzz target for a short fixed time (scripts/fuzz.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
bash "$here/scripts/install-deps.sh"
bash "$here/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu"
(cd "$here/build" && ctest --output-on-failure -j "$jobs" --timeout 300)

cmake -S "$here" -B "$here/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_CORE_ONLY=ON \
  -DORVANTA_SANITIZE="address,undefined"
cmake --build "$here/build-asan" -j "$jobs"
(cd "$here/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs" --timeout 600)

cmake -S "$here" -B "$here/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORVANTA_CORE_ONLY=ON \
  -DORVANTA_SANITIZE="thread"
cmake --build "$here/build-tsan" -j "$jobs"
(cd "$here/build-tsan" && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j "$jobs" -L concurrency --timeout 600)

# Every fuzz target for a fixed short time (about 30 s each, two at a time on two cores).
FUZZ_SECONDS=${FUZZ_SECONDS:-30} bash "$here/scripts/fuzz.sh"
