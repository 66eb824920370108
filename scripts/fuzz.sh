#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60).
# Fails on any finding. ./scripts/fuzz.sh [SECONDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/setup.sh"
build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZOVFI_FUZZ=ON -DZOVFI_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target fuzz_identify fuzz_checks fuzz_compound fuzz_explode fuzz_seeds >/dev/null
corpus="$build/corpus"
mkdir -p "$corpus"/{identify,checks,compound,explode}
"$build/fuzz/fuzz_seeds" "$corpus"
for t in identify checks compound explode; do
  echo "fuzz_$t: ${seconds}s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz_$t-" "$corpus/$t" 2>"$build/fuzz_$t.log" \
    || { tail -n 60 "$build/fuzz_$t.log"; exit 1; }
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/fuzz_$t.log" | sed 's/^/  /'
done
