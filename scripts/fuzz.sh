#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a few seconds
# (first argument, default 15), starting from its saved corpus. Crashes are kept in
# build/fuzz/findings/.
#
# With ZM_FUZZ_MERGE=1 the saved corpus in tests/fuzz/corpus/<name>/ is rebuilt: its named
# seeds stay, and of the grown inputs (saved ones and those the run found) only a minimal set
# that adds coverage joins them (-merge=1 into a fresh folder). Keep each saved corpus to a few
# hundred KB; run with ZM_FUZZ_ONLY to grow one target at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
jobs=${ZM_JOBS:-$(nproc)}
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
# The largest input each target is given. Readers whose work grows with the input (songs,
# tracks, buffered reads, pictures, models) get room for several pieces of it; the rest keep
# libFuzzer's default (4096).
max_len_for() {
  case "$1" in
    songdecoder|exportsong) echo 65536 ;;
    filereader|takefiles|readline) echo 65536 ;;
    bmp|tga|dds|fontpicture|layout|ozmbinary|ozmtext|xbinary|xtext|strips) echo 32768 ;;
    *) echo 4096 ;;
  esac
}
# Targets named in ZM_FUZZ_SKIP are built but not run (their corpora still replay as tests);
# with ZM_FUZZ_ONLY set, only the targets it names run.
for t in $targets; do
  case " ${ZM_FUZZ_SKIP:-} " in *" $t "*) echo "fuzz: $t skipped"; continue ;; esac
  if [ -n "${ZM_FUZZ_ONLY:-}" ]; then
    case " $ZM_FUZZ_ONLY " in *" $t "*) ;; *) continue ;; esac
  fi
  name=${t#fuzz_}
  work=build/fuzz/corpus/$name
  mkdir -p "$work"
  cp -r tests/fuzz/corpus/"$name"/. "$work"/ 2>/dev/null || true
  max_len=$(max_len_for "$name")
  echo "fuzz: $t for ${seconds}s (inputs up to $max_len bytes)"
  dict=()
  [ -f tests/fuzz/"$name".dict ] && dict=(-dict=tests/fuzz/"$name".dict)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    build/fuzz/tests/fuzz/$t -max_total_time="$seconds" -max_len="$max_len" \
    -artifact_prefix=build/fuzz/findings/"$name"- \
    "${dict[@]}" -print_final_stats=0 "$work" 2>build/fuzz/$t.log || { tail -40 build/fuzz/$t.log; exit 1; }
  if [ "${ZM_FUZZ_MERGE:-0}" = 1 ]; then
    # The named seeds (written by hand, some of them once-crashing inputs) all stay; the grown
    # inputs, saved and new, are merged into a fresh folder beside them, which keeps only those
    # that reach code the others do not. That set replaces the saved corpus.
    fresh=build/fuzz/merged/$name
    rm -rf "$fresh"
    mkdir -p "$fresh" tests/fuzz/corpus/"$name"
    for f in tests/fuzz/corpus/"$name"/*; do
      [[ ${f##*/} =~ ^[0-9a-f]{40}$ ]] || cp "$f" "$fresh"/
    done
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      build/fuzz/tests/fuzz/$t -merge=1 -max_len="$max_len" "$fresh" tests/fuzz/corpus/"$name" "$work" \
      2>build/fuzz/$t.merge.log || { tail -20 build/fuzz/$t.merge.log; exit 1; }
    rm -rf tests/fuzz/corpus/"$name"
    cp -r "$fresh" tests/fuzz/corpus/"$name"
    echo "fuzz: $t corpus now $(ls "$fresh" | wc -l) inputs, $(du -sk tests/fuzz/corpus/"$name" | cut -f1) KB"
  fi
done
echo "fuzz: all targets ran clean"
