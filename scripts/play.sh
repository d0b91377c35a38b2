#!/usr/bin/env bash
# Builds Timber Haul and starts the game in a window. Arguments go to `timberhaul play`.
# Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
cmake --preset default >/dev/null
cmake --build --preset default -j "$jobs" --target timberhaul
exec build/default/src/app/timberhaul play "$@"
