#!/usr/bin/env bash
# Writes the real-writer fixtures of the format-names test
# (tests/fixtures/names/) with the writers of Debian's packages: LibreOffice
# (soffice --headless --convert-to) and Gnumeric (ssconvert). The writers are
# needed only here, never by the test run; the fixtures are committed.
#
#   apt-get install libreoffice-writer-nogui libreoffice-calc-nogui \
#       libreoffice-impress-nogui gnumeric
#
# Not written: PowerPoint (LibreOffice's writer embeds a preview of some
# 440 KB in every .ppt) and Excel 97 from LibreOffice (its BIFF8 workbooks
# carry the Excel 5.0 class ID; Gnumeric's stand in).
set -euo pipefail
cd "$(dirname "$0")/.."
out=tests/fixtures/names
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
export HOME="$work/home"  # a profile of its own, so no running instance is reused

# Sources: a line of text, a small table and a slide of 2 by 1 cm.
printf 'A small document.\n' > "$work/text.txt"
printf 'name,count\nalpha,1\nbeta,2\n' > "$work/table.csv"
printf '"name,A,20","count,N"\nalpha,1\nbeta,2\n' > "$work/fields.csv"  # Paradox field specifications
cat > "$work/slide.fodp" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
  xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
  office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1">
  <style:page-layout-properties fo:page-width="2cm" fo:page-height="1cm"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation><draw:page draw:name="one" draw:master-page-name="Default">
  <draw:frame svg:x="0cm" svg:y="0cm" svg:width="2cm" svg:height="1cm">
   <draw:text-box><text:p>A</text:p></draw:text-box></draw:frame>
 </draw:page></office:presentation></office:body></office:document>
XML

convert() {  # convert SOURCE EXTENSION:FILTER NAME
  soffice --headless --convert-to "$2" --outdir "$work/lo" "$1" >/dev/null 2>&1 || true
  local made="$work/lo/$(basename "${1%.*}").${2%%:*}"
  if [ -f "$made" ]; then mv "$made" "$out/$3"; else echo "not written: $3" >&2; fi
}

convert "$work/text.txt" 'doc:MS Word 97' word97.doc
convert "$work/text.txt" 'rtf:Rich Text Format' text.rtf
convert "$work/text.txt" 'pdf:writer_pdf_Export' text.pdf
convert "$work/text.txt" 'html:HTML (StarWriter)' text.html
convert "$work/text.txt" 'xml:MS Word 2003 XML' word2003.xml
convert "$work/slide.fodp" 'wmf:impress_wmf_Export' slide.wmf
convert "$work/slide.fodp" 'emf:impress_emf_Export' slide.emf
convert "$work/slide.fodp" 'eps:impress_eps_Export' slide.eps
convert "$work/slide.fodp" 'png:impress_png_Export' slide.png
convert "$work/slide.fodp" 'gif:impress_gif_Export' slide.gif
convert "$work/slide.fodp" 'jpg:impress_jpg_Export' slide.jpg

gnumeric() {  # gnumeric SOURCE EXPORTER NAME
  ssconvert -T "$2" "$1" "$out/$3" >/dev/null 2>&1 || echo "not written: $3" >&2
}
gnumeric "$work/table.csv" Gnumeric_Excel:excel_biff7 excel95.xls
gnumeric "$work/table.csv" Gnumeric_Excel:excel_biff8 excel97.xls
gnumeric "$work/fields.csv" Gnumeric_paradox:paradox table.db
ls -l "$out"
