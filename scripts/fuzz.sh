#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a few seconds
# (first argument, default 15), starting from its saved corpus. Crashes are kept in
# build/fuzz/findings/.
#
# With ZM_FUZZ_MERGE=1 the saved corpus in tests/fuzz/corpus/<name>/ is rebuilt: its named
# seeds stay, and of the grown inputs (saved ones and those the run found, each up to
# ZM_FUZZ_GROWN_MAX bytes, default 1024) only a minimal set that adds coverage joins them
# (-merge=1 into a fresh folder). That keeps all saved corpora together to a few hundred KB;
# run with ZM_FUZZ_ONLY to grow one target at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
grown_max=${ZM_FUZZ_GROWN_MAX:-1024}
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
# tracks, buffered reads, pictures, models) get room for several pieces of it (songs a few MP3
# frames or a short WAV: their cost is mostly the decoder set-up per input); the rest keep
# libFuzzer's default (4096).
max_len_for() {
  case "$1" in
    songdecoder|exportsong) echo 16384 ;;
    filereader|takefiles|readline) echo 65536 ;;
    bmp|tga|dds|fontpicture|layout|ozmbinary|ozmtext|xbinary|xtext|strips) echo 32768 ;;
    *) echo 4096 ;;
  esac
}
# The longest one input may take, in seconds (a longer one is a finding, as a crash is; libFuzzer
# looks once a second, so it surely sees one that runs twice as long). Song targets: a header
# may claim any rate or channel count, and a conversion set up for an absurd one stalled for
# 1.4 to 3.3 s on a busy 8-core machine with the sanitizers. Their real inputs take at most
# about 0.25 s there (songdecoder: a WAV of a few hertz, decoded to 20 minutes at 8 kHz; the
# export reads a second of song). The rest keep libFuzzer's default.
timeout_for() {
  case "$1" in
    songdecoder|exportsong) echo 1 ;;
    *) echo 1200 ;;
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
  timeout=$(timeout_for "$name")
  echo "fuzz: $t for ${seconds}s (inputs up to $max_len bytes, each at most ${timeout}s)"
  dict=()
  [ -f tests/fuzz/"$name".dict ] && dict=(-dict=tests/fuzz/"$name".dict)
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
    build/fuzz/tests/fuzz/$t -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" \
    -artifact_prefix=build/fuzz/findings/"$name"- \
    "${dict[@]}" -print_final_stats=0 "$work" 2>build/fuzz/$t.log || { tail -40 build/fuzz/$t.log; exit 1; }
  if [ "${ZM_FUZZ_MERGE:-0}" = 1 ]; then
    # The named seeds (written by hand, some of them once-crashing inputs) all stay. Of the
    # grown inputs, saved and new, those up to $grown_max bytes are merged into a fresh folder
    # beside them, which keeps only the ones that reach code the others do not (edges reached,
    # not how often). That set replaces the saved corpus.
    fresh=build/fuzz/merged/$name
    grown=build/fuzz/grown/$name
    rm -rf "$fresh" "$grown"
    mkdir -p "$fresh" "$grown" tests/fuzz/corpus/"$name"
    for f in tests/fuzz/corpus/"$name"/* "$work"/*; do
      if [[ ${f##*/} =~ ^[0-9a-f]{40}$ ]]; then
        [ "$(stat -c %s "$f")" -le "$grown_max" ] && cp "$f" "$grown"/
      elif [[ $f == tests/* ]]; then
        cp "$f" "$fresh"/
      fi
    done
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
      build/fuzz/tests/fuzz/$t -merge=1 -use_counters=0 -max_len="$max_len" "$fresh" "$grown" \
      2>build/fuzz/$t.merge.log || { tail -20 build/fuzz/$t.merge.log; exit 1; }
    rm -rf tests/fuzz/corpus/"$name"
    cp -r "$fresh" tests/fuzz/corpus/"$name"
    echo "fuzz: $t corpus now $(ls "$fresh" | wc -l) inputs, $(du -s --apparent-size -k "$fresh" | cut -f1) KB"
  fi
done
echo "fuzz: all targets ran clean"
