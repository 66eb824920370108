#!/usr/bin/env bash
# Sets up, builds the tool and runs it: ./scripts/run.sh [OPTIONS] PATH...
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
python=()
[ -x /usr/bin/python3 ] && python=(-DPython3_EXECUTABLE=/usr/bin/python3)  # as scripts/test.sh
cmake -S "$root" -B "$root/build" -DZOVFI_WERROR=ON "${python[@]}" >/dev/null
cmake --build "$root/build" -j "$(nproc)" --target zovfi_cli >/dev/null
"$root/scripts/python_path.sh" "$root/build"
exec "$root/build/zovfi" "$@"
