#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz and runs each for SECONDS
# (default 60). Every target runs; the script fails if any of them found
# something, leaving the input in build-fuzz.
#   ./scripts/fuzz.sh [SECONDS]
# Seeds: one synthesized sample per signature record, compound documents and
# imploded data written by fuzz_seeds, small real files of this machine, and
# the inputs kept in fuzz/regressions/<target>; the table's literal strings
# serve as a dictionary. Leaks inside libgsf are suppressed (fuzz/lsan.supp).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
"$root/scripts/setup.sh"
build="$root/build-fuzz"
jobs="$(nproc)"
[ "$jobs" -gt 4 ] && jobs=4
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DZOVFI_FUZZ=ON -DZOVFI_TESTS=OFF \
  -DZOVFI_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
refiners=(refine_zip refine_xml refine_text refine_compound json decompress)
cmake --build "$build" -j "$jobs" --target fuzz_identify fuzz_checks fuzz_compound fuzz_compound_bounds \
  fuzz_explode fuzz_lookup fuzz_records fuzz_names fuzz_walk "${refiners[@]/#/fuzz_}" fuzz_seeds >/dev/null

# A few small real files per kind, the same ones on every run of one machine.
real=()
for pattern in '*.png' '*.gif' '*.jpg' '*.bmp' '*.ico' '*.pdf' '*.ps' '*.eps' '*.xml' '*.html' \
               '*.svg' '*.gz' '*.zip' '*.wav' '*.xpm' '*.sdv' '*.vsmacros' '*.doc' '*.xls' '*.tar'; do
  while IFS= read -r f; do real+=("$f"); done < <(
    find /usr/share /usr/lib -xdev -type f -iname "$pattern" -size -64k 2>/dev/null | LC_ALL=C sort | head -n 3)
done

corpus="$build/corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
"$build/fuzz/fuzz_seeds" "$corpus" "${real[@]}"
# The lookup target starts from a few MIME types and labels.
mkdir -p "$corpus/lookup"
for seed in image/png 'Application/X-GZIP; q=1' application/octet-stream doc-word97 wordperfect-5.1; do
  printf '%s' "$seed" > "$corpus/lookup/$(printf '%s' "$seed" | md5sum | cut -c1-16)"
done
# The suppression names a libgsf function, which only the slow unwinder finds
# on the stacks of allocations made in libgsf and glib.
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp"
export ASAN_OPTIONS="fast_unwind_on_malloc=0"
failed=()
# The records target starts from small records files.
mkdir -p "$corpus/records"
printf 'format 6001 name="Acme" mime="application/x-acme" label="acme" extensions="acm"\nrecord rewind \302\267 "ACME" \302\267 skip 2 \302\267 range 1 0x30..0x39 \342\207\222 6001\n' \
  > "$corpus/records/acme"
printf '# two\nformat 6002 name="B" mime="a/b"\nrecord seek 4 \302\267 either 0x41 0x42 \302\267 not 0x00 \342\207\222 6002\nrecord ext "TXT" \342\207\222 6002\n' \
  > "$corpus/records/two"
# The walk target starts from the extended table's fixtures.
mkdir -p "$corpus/walk"
find "$root/tests/fixtures/extended" -type f ! -name '*.inc' -size -64k -exec cp {} "$corpus/walk/" \;
# The refiners' seeds: their fixtures, by kind.
fixtures="$root/tests/fixtures/containers"
for t in "${refiners[@]}"; do mkdir -p "$corpus/$t"; done
cp "$fixtures"/*.{zip,docx,xlsx,pptx,odt,ods,odp,ott,oth,epub,jar,war,ear,kmz,nupkg,exe} "$corpus/refine_zip/" 2>/dev/null || true
cp "$fixtures"/*.{xml,svg,xhtml,atom,rss,gpx,xsl,xsd,plist,fb2,fodt,csproj} "$corpus/refine_xml/" 2>/dev/null || true
cp "$fixtures"/*.{txt,sh,py,pl,bash,json,jsonl,csv,pem,ics,eml,mbox,uu,diff,tex,bib,1,texi,c,cpp,ps} "$fixtures/Makefile" \
  "$corpus/refine_text/" 2>/dev/null || true
cp "$fixtures"/*.json* "$corpus/json/" 2>/dev/null || true
cp "$fixtures"/*.{msi,doc,xls} "$corpus/refine_compound/" 2>/dev/null || true
for f in "$fixtures"/*.{gz,svgz,bz2,xz,lzma,zst,lz4,Z}; do
  [ -f "$f" ] || continue
  case "$f" in *.bz2) c=1 ;; *.xz) c=2 ;; *.zst) c=3 ;; *-legacy.*lz4) c=7 ;; *.lzma) c=6 ;; *.lz4) c=4 ;; *.Z) c=5 ;; *) c=0 ;; esac
  { printf "\\$(printf '%03o' "$c")"; cat "$f"; } > "$corpus/decompress/${f##*/}"
done
for t in identify checks compound compound_bounds explode lookup records names walk "${refiners[@]}"; do
  regressions="$root/fuzz/regressions/$t"
  mkdir -p "$corpus/$t"
  extra=()
  case "$t" in identify | checks | compound | compound_bounds | walk) extra+=("-dict=$corpus/table.dict") ;; esac
  mkdir -p "$corpus/$t"
  [ "$t" = compound_bounds ] && extra+=("$corpus/compound")
  [ -d "$regressions" ] && extra+=("$regressions")
  [ "$t" = compound ] && extra+=("$root/fuzz/findings")  # documents that once went wrong
  echo "fuzz_$t: ${seconds}s"
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/fuzz_$t-" "$corpus/$t" "${extra[@]}" \
    2>"$build/fuzz_$t.log" || { tail -n 60 "$build/fuzz_$t.log"; failed+=("$t"); }
  grep -E 'stat::number_of_executed_units|stat::peak_rss_mb' "$build/fuzz_$t.log" | sed 's/^/  /'
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "findings: ${failed[*]} (inputs: $build/fuzz_<target>-*)"
  exit 1
fi
