#!/usr/bin/env bash
# Installs what is missing, builds the program, generates the demo data tree and starts the
# program inside it.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target zelvomaker
data=$root/build/data
if cmake --build build/release --target help | grep -q '^zm_datagen'; then
  cmake --build build/release -j "$(nproc)" --target zm_datagen
  build/release/tools/zm_datagen "$data"
fi
mkdir -p "$data"
cd "$data"
exec "$root/build/release/zelvomaker" "$@"
