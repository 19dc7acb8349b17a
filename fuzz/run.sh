#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one for SECONDS.
#   fuzz/run.sh SECONDS
# Exits non-zero on any finding; the input that caused it is kept as
# <build>/artifacts/<target>-crash-... . FUZZ_BUILD_DIR overrides the build
# folder (default build/fuzz). New inputs go to <build>/corpus/<target>, never
# into the seeds in fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:?usage: fuzz/run.sh SECONDS}
build=${FUZZ_BUILD_DIR:-build/fuzz}
targets=(split_command_line run_command md5_pieces worker_command)

CXX=clang++ cmake -S fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null

status=0
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/artifacts"
  log="$build/$target.log"
  if "$build/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-" \
      "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "fuzz: $target: ${runs:-?} inputs in ${seconds}s, no finding"
  else
    echo "fuzz: $target: FINDING (log: $log)"
    grep -E '_fuzz:|ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -20 || true
    status=1
  fi
done
exit $status
