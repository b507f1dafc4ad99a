#!/usr/bin/env bash
# Checks every C++ file of ours against .clang-format. Lists the files clang-format would
# change and exits non-zero when there is any. Generated code, build folders and third-party
# files are not ours and are not checked.
set -euo pipefail
cd "$(dirname "$0")/.."

format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "check-format: $format not found" >&2
  exit 2
fi

# The files go to clang-format in batches, one batch a core; a batch that fails is checked file
# by file to name the files at fault.
check='"$0" --style=file --dry-run --Werror "$@" >/dev/null 2>&1 ||
  for f; do "$0" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done'
unformatted=$(git ls-files -z -- '*.cpp' '*.h' '*.c' |
  xargs -0 -n 25 -P "$(nproc)" sh -c "$check" "$format" | sort)

if [ -n "$unformatted" ]; then
  echo "check-format: $(wc -l <<<"$unformatted") file(s) not formatted (run: $format -i --style=file <file>):"
  sed 's/^/  /' <<<"$unformatted"
  exit 1
fi
echo "check-format: all files formatted"
