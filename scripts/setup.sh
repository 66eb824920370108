#!/usr/bin/env bash
# Installs the Debian packages the build, tests, benchmark and fuzzers need.
# Only packages that are missing are installed; it is safe to run again.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libgsf-1-dev libglib2.0-dev
          libmagic-dev clang libclang-rt-14-dev shared-mime-info file python3 python3-dev pybind11-dev
          python3-pytest python3-dask python3-distributed
          libzip-dev libxml2-dev zlib1g-dev libbz2-dev liblzma-dev libzstd-dev liblz4-dev libarchive-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo_cmd apt-get update -qq || true
  $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
