#!/usr/bin/env bash
# Builds Timber Haul and runs every test: the normal build, then the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, then under ThreadSanitizer the code that hands work between threads: the
# camera rigs' cross-thread listener lists, the ads client's worker-thread callbacks (against a loopback VAST
# server and the real timberhaul-server), the push client's network thread and the back end's push timer;
# last, every fuzz target for 20 s under ASan and UBSan (scripts/fuzz.sh, a clang build of only the
# modules the targets link). Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/format.sh --check
jobs=$(( $(nproc) > 8 ? 8 : $(nproc) ))
for preset in default asan; do
  echo "== $preset build" >&2
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset tests" >&2
  ctest --preset "$preset" -j "$jobs"
done
echo "== tsan build (camera listener lists, ads client callbacks, push client, back end)" >&2
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target test_game_camera test_engine_ads test_ads_server test_game_ads \
  test_engine_push test_server test_game_online
echo "== tsan tests" >&2
TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp" ctest --preset tsan -j "$jobs" \
  -R 'CameraSpawnEvent|AdsClientTest|AdsSystemTest|AdsAgainstServer|AdsManager|AdUnitsTest|PushClientTest|PushEndpoint|ServerCore|NotificationTest\.'
echo "== fuzz (every target 20 s, clang, ASan + UBSan)" >&2
bash scripts/fuzz.sh all 20
