#!/usr/bin/env bash
# Sets up, builds and runs the benchmark: ./scripts/bench.sh [--files N] [--list N] [--reps R] [--walk DIR]... [ROOT...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build-bench" -DZOVFI_BENCH=ON -DZOVFI_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" --target zovfi_bench zovfi_answers >/dev/null
exec "$root/build-bench/bench/zovfi_bench" "$@"
