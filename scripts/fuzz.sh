#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a few seconds
# (first argument, default 15), starting from its saved corpus. Crashes are kept in
# build/fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
jobs=$(nproc)
CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZM_FUZZ=ON -DZM_TESTS=ON >/dev/null
shopt -s nullglob
targets=""
for f in tests/fuzz/fuzz_*.cpp; do
  t=${f##*/}
  targets="$targets ${t%.cpp}"
done
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }
cmake --build build/fuzz -j "$jobs" --target $targets
mkdir -p build/fuzz/findings
# Targets named in ZM_FUZZ_SKIP are built but not run (their corpora still replay as tests).
for t in $targets; do
  case " ${ZM_FUZZ_SKIP:-} " in *" $t "*) echo "fuzz: $t skipped"; continue ;; esac
  name=${t#fuzz_}
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  cp -r tests/fuzz/corpus/"$name"/. "$work"/ 2>/dev/null || true
  echo "fuzz: $t for ${seconds}s"
  dict=()
  [ -f tests/fuzz/"$name".dict ] && dict=(-dict=tests/fuzz/"$name".dict)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    build/fuzz/tests/fuzz/$t -max_total_time="$seconds" -artifact_prefix=build/fuzz/findings/"$name"- \
    "${dict[@]}" -print_final_stats=0 "$work" 2>build/fuzz/$t.log || { tail -40 build/fuzz/$t.log; exit 1; }
done
echo "fuzz: all targets ran clean"
