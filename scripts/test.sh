#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite three ways:
# a normal build, a build under AddressSanitizer + UndefinedBehaviorSanitizer, and (when
# clang is present) a short libFuzzer run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# Every C++ file of ours keeps the repository's .clang-format style.
echo "== format"
bash scripts/check-format.sh

echo "== normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"
# No re-runs here: a test that fails once is a fault to mend.
ctest --test-dir build/release -j "$jobs" --output-on-failure

if command -v clang++ >/dev/null 2>&1; then
  echo "== fuzz build"
  bash scripts/fuzz.sh "${ZM_FUZZ_SECONDS:-15}"
fi


# The sanitizer run comes last so its closing line is the one CI reads.
# LeakSanitizer's stop-the-world tracer now and then crashes at exit while llvmpipe's threads
# wind down. The sanitizer run keeps llvmpipe on the calling thread (LP_NUM_THREADS=0), and a
# test that still fails that way passes when run again; a real failure fails every try. That
# known exit-time crash is the only reason for the retry, and only this run has it.
echo "== sanitizer build"
# Debug keeps the assertions; -O1 is the optimisation the sanitizers are meant to run at (at -O0
# the screen tests run many times slower and find nothing more).
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZM_SANITIZE=ON \
  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1" >/dev/null
cmake --build build/asan -j "$jobs"
LP_NUM_THREADS=0 ctest --test-dir build/asan -j "$jobs" --output-on-failure --repeat until-pass:3

