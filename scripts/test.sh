#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite two ways: a normal build
# (GCC), and a clang build under AddressSanitizer + UndefinedBehaviorSanitizer whose fuzz
# targets, linked with libFuzzer from the same objects, each fuzz for a few seconds before the
# suite runs again there. Prints each stage's wall time at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

stages=()
stage_start=$SECONDS
stage() { # stage <name>: the stage that ran since the last call ends here
  stages+=("$(printf '%-26s %3d:%02d' "$1" $(((SECONDS - stage_start) / 60)) $(((SECONDS - stage_start) % 60)))")
  stage_start=$SECONDS
}
report() {
  echo "== stage times (wall, $jobs cores)"
  printf '  %s\n' "${stages[@]}"
}
trap 'status=$?; [ $status -eq 0 ] || report; exit $status' EXIT

# Every C++ file of ours keeps the repository's .clang-format style.
echo "== format"
bash scripts/check-format.sh
stage format

echo "== normal build"
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$jobs"
stage "normal build"
# No re-runs here: a test that fails once is a fault to mend.
ctest --test-dir build/release -j "$jobs" --output-on-failure
stage "normal tests"

# One build serves the sanitizer run and the fuzzing (scripts/fuzz.sh configures it the same
# way). -O1 is the optimisation the sanitizers are meant to run at (at -O0 the screen tests run
# many times slower and find nothing more); line tables are all a report's stack needs.
echo "== sanitizer and fuzz build"
ZM_FUZZ_BUILD_ONLY=1 bash scripts/fuzz.sh
stage "sanitizer and fuzz build"
echo "== fuzzing"
ZM_FUZZ_NO_BUILD=1 bash scripts/fuzz.sh "${ZM_FUZZ_SECONDS:-15}"
stage fuzzing

# The sanitizer run comes last so its closing line is the one CI reads.
# LeakSanitizer's stop-the-world tracer now and then crashes at exit while llvmpipe's threads
# wind down. The sanitizer run keeps llvmpipe on the calling thread (LP_NUM_THREADS=0), and a
# test that still fails that way passes when run again; a real failure fails every try. That
# known exit-time crash is the only reason for the retry, and only this run has it.
echo "== sanitizer tests"
LP_NUM_THREADS=0 ctest --test-dir build/asan -j "$jobs" --output-on-failure --repeat until-pass:3 |
  tee build/asan/ctest-summary.log
stage "sanitizer tests"
report
# The suite's own closing lines end the output.
grep -E '^[0-9]+% tests passed|^Total Test time' build/asan/ctest-summary.log
