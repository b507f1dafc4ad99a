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

unformatted=()
while IFS= read -r -d '' file; do
  if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
    unformatted+=("$file")
  fi
done < <(git ls-files -z -- '*.cpp' '*.h' '*.c')

if ((${#unformatted[@]})); then
  echo "check-format: ${#unformatted[@]} file(s) not formatted (run: $format -i --style=file <file>):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "check-format: all files formatted"
