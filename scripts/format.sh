#!/usr/bin/env bash
# Formats every C++ file of the repository with the committed .clang-format.
#   scripts/format.sh           rewrite files in place
#   scripts/format.sh --check   list files that differ and exit 1 if any do (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${1:-}" = "--check" ]; then
  bad=0
  for f in "${files[@]}"; do
    if ! clang-format --dry-run -Werror "$f" >/dev/null 2>&1; then
      echo "format: $f differs from .clang-format (run scripts/format.sh)" >&2
      bad=1
    fi
  done
  exit $bad
fi
clang-format -i "${files[@]}"
