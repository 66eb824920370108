#!/usr/bin/env bash
# Installs the Debian packages the build, tests, benchmark and fuzzers need.
# Only packages that are missing are installed; it is safe to run again.
set -euo pipefail
packages=(g++ cmake make pkg-config libgtest-dev libgmock-dev libgsf-1-dev libglib2.0-dev
          libmagic-dev clang libclang-rt-14-dev shared-mime-info file python3 python3-dev pybind11-dev
          python3-pytest python3-dask python3-distributed
          # writers of the extended table's fixtures (scripts/make_extended_fixtures.sh)
          ffmpeg sox flac vorbis-tools opus-tools speex lame imagemagick libheif-examples libavif-bin
          libjxl-tools libopenjp2-tools webp icnsutils djvulibre-bin p7zip-full xz-utils zstd lz4 lzip
          lzop arj gcab cpio genisoimage squashfs-tools wimtools sqlite3 db-util gdbmtool lmdb-utils
          groff ghostscript fonttools eot-utils x11-apps fonts-dejavu-core fonts-urw-base35 xfonts-base
          console-setup-linux default-jdk-headless gettext ncurses-bin git openssl)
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
