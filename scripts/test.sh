#!/usr/bin/env bash
# Sets up, builds and runs every test. --sanitize builds with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
dir=build
flags=(-DZOVFI_WERROR=ON)
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  flags+=(-DZOVFI_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
fi
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
