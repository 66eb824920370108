#!/usr/bin/env bash
# Sets up, builds the tool and runs it: ./scripts/run.sh [OPTIONS] PATH...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -DZOVFI_WERROR=ON >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target zovfi_cli >/dev/null
exec "$root/build/zovfi" "$@"
