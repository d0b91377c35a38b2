#!/usr/bin/env bash
# Builds Timber Haul and runs every test: the normal build, then the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
for preset in default asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests" >&2
  ctest --preset "$preset" -j "$jobs"
done
