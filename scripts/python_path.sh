#!/usr/bin/env bash
# Makes the Python package of a build tree importable by the python3 found on
# PATH and by the system's /usr/bin/python3: builds the package, then writes
# zovfi-build.pth, naming <build>/python, into each interpreter's user
# site-packages, where the built extension suits that interpreter (same
# EXT_SUFFIX). Remove that file to undo; `cmake --install` installs properly.
#   ./scripts/python_path.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
grep -q '^ZOVFI_PYTHON:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null || exit 0
cmake --build "$build" -j "$(nproc)" --target zovfi_python >/dev/null
seen=()
for python in python3 /usr/bin/python3; do
  command -v "$python" >/dev/null 2>&1 || continue
  real="$("$python" -c 'import sys; print(sys.executable)' 2>/dev/null)" || continue
  [[ " ${seen[*]-} " == *" $real "* ]] && continue
  seen+=("$real")
  suffix="$("$python" -c 'import sysconfig; print(sysconfig.get_config_var("EXT_SUFFIX"))')"
  if ! compgen -G "$build/python/zovfi/_zovfi$suffix" >/dev/null; then
    echo "python_path: $real ($suffix) cannot load this build's extension; not set up" >&2
    continue
  fi
  site="$("$python" -c 'import site; print(site.getusersitepackages() if site.ENABLE_USER_SITE else "")')"
  [ -n "$site" ] || continue
  mkdir -p "$site"
  echo "$build/python" > "$site/zovfi-build.pth"
done
