#!/usr/bin/env bash
# Runs the fuzz targets (libFuzzer under AddressSanitizer and UndefinedBehaviorSanitizer).
#
#   scripts/fuzz.sh TARGET SECONDS     one target for SECONDS seconds
#   scripts/fuzz.sh all SECONDS        every target for SECONDS seconds each, several at once (CI)
#   scripts/fuzz.sh list               the targets
#
# Builds the fuzz preset first (clang; only the modules the targets link). Each target starts from its
# committed seeds (fuzz/corpus/TARGET) and regression inputs (fuzz/regressions/TARGET) and keeps what it
# finds on the way in build/fuzz/corpus/TARGET, so a later run goes on from there. Any crash, uncaught
# exception, sanitizer report, leak, input that runs longer than 10 s or memory past 2 GiB stops the run
# and fails the script; the input that did it is in build/fuzz/findings/TARGET/. To keep it as a
# regression input, copy it to fuzz/regressions/TARGET/ under a name that says what it is: the normal
# tests replay that folder (FuzzReplay.TARGET).
#
# FUZZ_JOBS (default: the number of cores, at most 8) caps how many targets run at once for `all`.
set -euo pipefail
cd "$(dirname "$0")/.."

targets() { sed -n 's/^timberhaul_fuzz_target(\([a-z]*\) .*/\1/p' fuzz/CMakeLists.txt; }

usage() {
  echo "usage: scripts/fuzz.sh TARGET|all SECONDS   (targets: $(targets | tr '\n' ' '))" >&2
  exit 2
}

[ "${1:-}" = "list" ] && { targets; exit 0; }
[ $# -eq 2 ] || usage
what=$1
seconds=$2
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || usage
if [ "$what" = all ]; then
  mapfile -t run < <(targets)
else
  targets | grep -qx "$what" || usage
  run=("$what")
fi

jobs=${FUZZ_JOBS:-$(( $(nproc) > 8 ? 8 : $(nproc) ))}
cmake --preset fuzz >/dev/null
# The build's output only when it fails (CI shows it then).
if ! cmake --build --preset fuzz -j "$jobs" >build/fuzz/build.log 2>&1; then
  tail -n 60 build/fuzz/build.log >&2
  echo "fuzz: the build failed (build/fuzz/build.log)" >&2
  exit 1
fi
root=$PWD

# One target: prints its summary line last, exits non-zero on a finding.
fuzz_one() {
  local t=$1 seconds=$2 root=$3
  local work="$root/build/fuzz/corpus/$t" findings="$root/build/fuzz/findings/$t"
  local log="$root/build/fuzz/logs/$t.log"
  mkdir -p "$work" "$findings" "$(dirname "$log")"
  local seeds=("$root/fuzz/corpus/$t")
  [ -d "$root/fuzz/regressions/$t" ] && seeds+=("$root/fuzz/regressions/$t")
  local status=0
  ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0:${ASAN_OPTIONS:-}" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}" \
    "$root/build/fuzz/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -dict="$root/fuzz/dict/$t.dict" -artifact_prefix="$findings/" -print_final_stats=1 \
      "$work" "${seeds[@]}" >"$log" 2>&1 || status=$?
  local execs rate cov corpus
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  cov=$(grep -oE 'cov: [0-9]+' "$log" | tail -1 | cut -d' ' -f2)
  corpus=$(find "$work" -type f | wc -l)
  if [ "$status" -eq 0 ]; then
    printf '%-10s %8ss %10s execs %7s/s %6s edges %6s inputs  ok\n' "$t" "$seconds" "${execs:-?}" \
      "${rate:-?}" "${cov:-?}" "$corpus"
  else
    printf '%-10s FOUND A FAULT (status %s): %s\n' "$t" "$status" "$log" >&2
    grep -m1 -E '^==[0-9]+==ERROR|runtime error|deadly signal|timeout|out-of-memory|leak' "$log" >&2 || true
    ls "$findings" >&2
    return 1
  fi
}
export -f fuzz_one

printf '%s\n' "${run[@]}" | xargs -P "$jobs" -I{} bash -c 'fuzz_one "$@"' _ {} "$seconds" "$root"
