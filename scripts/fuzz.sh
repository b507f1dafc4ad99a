#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs each for a few seconds
# (first argument, default 15), starting from its saved corpus, as many at once as there are
# cores. Crashes are kept in build/asan/findings/.
#
# The build is build/asan: the same clang build under AddressSanitizer + UBSan serves the
# sanitizer test run (scripts/test.sh); ZM_FUZZ_BUILD_ONLY=1 builds all of it (tests too) and
# fuzzes nothing, ZM_FUZZ_NO_BUILD=1 fuzzes with the targets as they are built.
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
build=build/asan
if [ "${ZM_FUZZ_NO_BUILD:-0}" != 1 ]; then
  CC=clang CXX=clang++ cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only" \
    -DZM_SANITIZE=ON -DZM_FUZZ=ON -DZM_TESTS=ON -DZM_BENCH=OFF >/dev/null
fi
shopt -s nullglob
targets=""
for f in tests/fuzz/fuzz_*.cpp; do
  t=${f##*/}
  targets="$targets ${t%.cpp}"
done
[ -n "$targets" ] || { echo "fuzz: no targets"; exit 0; }
if [ "${ZM_FUZZ_BUILD_ONLY:-0}" = 1 ]; then
  cmake --build $build -j "$jobs"
  exit 0
fi
[ "${ZM_FUZZ_NO_BUILD:-0}" = 1 ] || cmake --build $build -j "$jobs" --target $targets
mkdir -p $build/findings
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
# 1.4 to 3.3 s on a busy 8-core machine with the sanitizers; rates no song has (under 1 kHz or
# over 384 kHz) are refused before it is set up. Their real inputs take at most about 0.1 s
# there once the libraries are set up (songdecoder: a WAV of 4-bit ADPCM at 1 kHz, the lowest
# rate taken, holds half a minute of song in 16 KB; the export reads a second of song). The rest
# keep libFuzzer's default.
timeout_for() {
  case "$1" in
    songdecoder|exportsong) echo 1 ;;
    *) echo 1200 ;;
  esac
}
# One target's run (and, with ZM_FUZZ_MERGE=1, its corpus merge); its output goes to its log.
fuzz_one() {
  local t=$1 name=${1#fuzz_}
  local work=$build/corpus/$name max_len timeout
  mkdir -p "$work"
  cp -r tests/fuzz/corpus/"$name"/. "$work"/ 2>/dev/null || true
  max_len=$(max_len_for "$name")
  timeout=$(timeout_for "$name")
  echo "fuzz: $t for ${seconds}s (inputs up to $max_len bytes, each at most ${timeout}s)"
  local dict=()
  [ -f tests/fuzz/"$name".dict ] && dict=(-dict=tests/fuzz/"$name".dict)
  $build/tests/fuzz/$t -max_total_time="$seconds" -max_len="$max_len" -timeout="$timeout" \
    -artifact_prefix=$build/findings/"$name"- \
    "${dict[@]}" -print_final_stats=0 "$work" 2>$build/$t.log || { echo "fuzz: $t failed:"; tail -40 $build/$t.log; return 1; }
  if [ "${ZM_FUZZ_MERGE:-0}" = 1 ]; then
    # The named seeds (written by hand, some of them once-crashing inputs) all stay. Of the
    # grown inputs, saved and new, those up to $grown_max bytes are merged into a fresh folder
    # beside them, which keeps only the ones that reach code the others do not (edges reached,
    # not how often). That set replaces the saved corpus.
    local fresh=$build/merged/$name grown=$build/grown/$name f
    rm -rf "$fresh" "$grown"
    mkdir -p "$fresh" "$grown" tests/fuzz/corpus/"$name"
    for f in tests/fuzz/corpus/"$name"/* "$work"/*; do
      if [[ ${f##*/} =~ ^[0-9a-f]{40}$ ]]; then
        [ "$(stat -c %s "$f")" -le "$grown_max" ] && cp "$f" "$grown"/
      elif [[ $f == tests/* ]]; then
        cp "$f" "$fresh"/
      fi
    done
    $build/tests/fuzz/$t -merge=1 -use_counters=0 -max_len="$max_len" "$fresh" "$grown" \
      2>$build/$t.merge.log || { echo "fuzz: $t merge failed:"; tail -20 $build/$t.merge.log; return 1; }
    rm -rf tests/fuzz/corpus/"$name"
    cp -r "$fresh" tests/fuzz/corpus/"$name"
    echo "fuzz: $t corpus now $(ls "$fresh" | wc -l) inputs, $(du -s --apparent-size -k "$fresh" | cut -f1) KB"
  fi
}

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# Targets named in ZM_FUZZ_SKIP are built but not run (their corpora still replay as tests);
# with ZM_FUZZ_ONLY set, only the targets it names run. Up to $jobs run at once.
failed=0
running=0
for t in $targets; do
  case " ${ZM_FUZZ_SKIP:-} " in *" $t "*) echo "fuzz: $t skipped"; continue ;; esac
  if [ -n "${ZM_FUZZ_ONLY:-}" ]; then
    case " $ZM_FUZZ_ONLY " in *" $t "*) ;; *) continue ;; esac
  fi
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
if [ "$failed" != 0 ]; then
  echo "fuzz: a target failed (inputs kept in $build/findings/)"
  exit 1
fi
echo "fuzz: all targets ran clean"
