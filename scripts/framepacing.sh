#!/usr/bin/env bash
# The main loop's pace, measured on the whole program (bench/bench_framepacing.cpp): its idle
# main menu for 20 s, then the demo take playing for 10 s, once under a virtual X display
# (Xvfb, 1280 x 1024) and once under SDL's offscreen driver. Prints the pictures drawn a second
# and the share of a core of each part; fails when a part draws more than 60 a second or the
# idle menu takes more than a fifth of a core. Arguments: the idle and playing seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
idle=${1:-20}
playing=${2:-10}

if ! command -v xvfb-run >/dev/null 2>&1; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  $SUDO apt-get install -y xvfb >/dev/null
fi
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j 4 --target bench_framepacing >/dev/null
bench=$PWD/build/release/bench/bench_framepacing
log=$(mktemp)
trap 'rm -f "$log"' EXIT

# The program's own reports (files loaded) go to the log, shown only when a run fails.
status=0
run() {
  echo "== $1"
  shift
  if ! "$@" "$bench" "$idle" "$playing" 2>"$log"; then
    status=1
    grep -v 'File Loading' "$log" >&2 || true
  fi
}
export SDL_AUDIODRIVER=dummy
run "X display (Xvfb 1280 x 1024)" env -u SDL_VIDEODRIVER xvfb-run -a -s "-screen 0 1280x1024x24"
run "SDL offscreen driver" env SDL_VIDEODRIVER=offscreen
exit $status
