#!/usr/bin/env bash
# Sets up, builds and runs every test. --sanitize builds with ASan and UBSan;
# --narrow scans sixteen bytes at a time even where the processor takes
# thirty-two, so that both widths are tested.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh
dir=build
flags=(-DZOVFI_WERROR=ON)
# The Python package is built for, and tested with, the interpreter Debian's
# packages (pytest, dask) serve.
[ -x /usr/bin/python3 ] && flags+=(-DPython3_EXECUTABLE=/usr/bin/python3)
for arg in "$@"; do
  case "$arg" in
    --sanitize) dir+=-sanitize; flags+=(-DZOVFI_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
    --narrow) dir+=-narrow; flags+=(-DZOVFI_NARROW_SCANS=ON) ;;
    *) echo "usage: $0 [--sanitize] [--narrow]" >&2; exit 2 ;;
  esac
done
cmake -S . -B "$dir" "${flags[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)"
if [ "$dir" = build ]; then ./scripts/python_path.sh "$dir"; fi
ctest --test-dir "$dir" --output-on-failure -j "$(nproc)"
