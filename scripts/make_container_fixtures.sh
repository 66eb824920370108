#!/usr/bin/env bash
# Writes the refiners' fixtures (tests/fixtures/containers/) with real
# writers: LibreOffice, pandoc, zip, fastjar, python3, gcc, groff, openssl,
# gzip, bzip2, xz, zstd, lz4, compress, msitools. The tests read the files
# committed; this script is run by hand when a fixture is added.
#   apt-get install libreoffice-writer-nogui libreoffice-calc-nogui \
#     libreoffice-impress-nogui pandoc fastjar zip groff openssl gzip bzip2 \
#     xz-utils zstd lz4 ncompress msitools wixl
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/tests/fixtures/containers"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
export SOURCE_DATE_EPOCH=1700000000 TZ=UTC HOME="$work"

# Office documents from one short text, through LibreOffice and pandoc.
printf 'Fixture\n\nA short document for the refiners.\n' > doc.md
pandoc doc.md -o doc.html
pandoc doc.md -o pandoc.docx
pandoc doc.md -o pandoc.odt
pandoc doc.md -o pandoc.epub
pandoc -s doc.md -t docbook5 -o docbook5.xml
pandoc -s doc.md -t tei -o tei.xml
pandoc -s doc.md -t jats -o jats.xml
pandoc -s doc.md -t fb2 -o book.fb2
pandoc -s doc.md -t latex -o doc.tex
pandoc -s doc.md -t man -o doc.1
pandoc -s doc.md -t texinfo -o doc.texi
printf 'a,b,c\n1,2,3\n4,5,6\n7,8,9\n' > table.csv
soffice_convert() { soffice --headless --norestore --convert-to "$1" --outdir "$work" "$2" >/dev/null 2>&1; }
soffice_convert "odt:writer8" doc.html && mv doc.odt web.oth
soffice_convert "docx:MS Word 2007 XML" pandoc.odt && mv pandoc.docx pandoc-lo.docx
pandoc doc.md -o pandoc.docx
cp pandoc-lo.docx lo-source.docx && soffice_convert odt lo-source.docx && mv lo-source.odt doc.odt
mv pandoc-lo.docx doc.docx
soffice_convert "fodt:OpenDocument Text Flat XML" doc.odt
cp pandoc.odt template-source.odt && soffice_convert "ott:writer8_template" template-source.odt && mv template-source.ott doc.ott
soffice_convert ods table.csv
soffice_convert xlsx table.csv
soffice_convert "xml:MS Excel 2003 XML" table.csv && mv table.xml spreadsheetml2003.xml
pandoc doc.md -o pandoc.pptx
soffice_convert odp pandoc.pptx
for f in web.oth pandoc.docx pandoc.odt pandoc.epub pandoc.pptx pandoc.odp doc.odt doc.docx doc.fodt doc.ott table.ods \
         table.xlsx spreadsheetml2003.xml docbook5.xml tei.xml book.fb2 doc.tex doc.1 doc.texi table.csv; do
  cp "$f" "$out/"
done

# Word 97 and Excel 97 files from LibreOffice, and copies whose root class ID
# is rewritten to one no application owns: the compound refiner names those
# by their streams, while the originals keep the built-in answer.
soffice_convert "doc:MS Word 97" doc.odt && mv doc.doc word97.doc
soffice_convert "xls:MS Excel 97" table.csv && mv table.xls excel97.xls
python3 - word97.doc excel97.xls <<'PY'
import struct, sys
for src in sys.argv[1:]:
    b = bytearray(open(src, "rb").read())
    sector = 1 << struct.unpack_from("<H", b, 0x1E)[0]
    root = (struct.unpack_from("<I", b, 0x30)[0] + 1) * sector
    assert b[root:root + 20].decode("utf-16-le") == "Root Entry"
    b[root + 0x50:root + 0x60] = bytes.fromhex("f0e1d2c3b4a5968778695a4b3c2d1e0f")
    stem, ext = src.rsplit(".", 1)
    open(stem + "-foreign-clsid." + ext, "wb").write(b)
PY
cp word97.doc word97-foreign-clsid.doc excel97.xls excel97-foreign-clsid.xls "$out/"

# Java archives: fastjar writes the manifest; WAR and EAR by their layout.
mkdir -p jar/pkg && printf 'class A {}\n' > jar/pkg/A.java && printf 'x' > jar/pkg/A.class
(cd jar && fastjar cf "$work/app.jar" pkg)
mkdir -p war/WEB-INF && printf '<web-app/>\n' > war/WEB-INF/web.xml
(cd war && fastjar cf "$work/app.war" WEB-INF)
mkdir -p ear/META-INF && printf '<application/>\n' > ear/META-INF/application.xml
(cd ear && zip -q -X -r "$work/app.ear" META-INF)
cp app.jar app.war app.ear "$out/"
# A self-extracting ZIP: an MZ stub in front of the JAR, its offsets made
# absolute by zip -A. The stub is longer than the fixed offsets the built-in
# check probes first, so the check reaches the archive through its central
# directory.
python3 -c 'import sys; sys.stdout.buffer.write(b"MZ" + bytes(16382))' > stub.exe
cat stub.exe app.jar > app-sfx.exe && zip -q -A app-sfx.exe && cp app-sfx.exe "$out/"
# And one as a stub of 15,512 bytes put in front leaves it, its offsets
# still counted from the archive's own start.
python3 -c 'import sys; sys.stdout.buffer.write(b"MZ" + bytes(15510))' > stub15512.exe
cat stub15512.exe app.jar > "$out/app-sfx-unadjusted.exe"
# KMZ and NuGet: zip over their member layouts.
printf '<?xml version="1.0"?>\n<kml xmlns="http://www.opengis.net/kml/2.2"><Document/></kml>\n' > doc.kml
zip -q -X place.kmz doc.kml && cp place.kmz "$out/"
printf '<?xml version="1.0"?>\n<package><metadata><id>Fixture</id></metadata></package>\n' > Fixture.nuspec
zip -q -X fixture.nupkg Fixture.nuspec && cp fixture.nupkg "$out/"
# A plain ZIP, an encrypted one that claims a mimetype, and a self-extracting ZIP's layout.
printf 'hello\n' > hello.txt && zip -q -X plain.zip hello.txt && cp plain.zip "$out/"
printf 'application/vnd.oasis.opendocument.text' > mimetype
zip -q -X -P secret encrypted-odt.zip mimetype && cp encrypted-odt.zip "$out/"

# XML vocabularies.
python3 - "$out" <<'PY'
import sys, os
out = sys.argv[1]
docs = {
  "comment-first.svg": '<!-- drawn by hand -->\n<svg xmlns="http://www.w3.org/2000/svg" width="1" height="1"/>\n',
  "utf16.svg": None,
  "feed.atom": '<?xml version="1.0" encoding="utf-8"?>\n<feed xmlns="http://www.w3.org/2005/Atom"><title>t</title></feed>\n',
  "feed.rss": '<?xml version="1.0"?>\n<rss version="2.0"><channel><title>t</title></channel></rss>\n',
  "track.gpx": '<?xml version="1.0"?>\n<gpx version="1.1" creator="python3" xmlns="http://www.topografix.com/GPX/1/1"/>\n',
  "style.xsl": '<?xml version="1.0"?>\n<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"/>\n',
  "schema.xsd": '<?xml version="1.0"?>\n<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"/>\n',
  "plist.plist": '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">\n<plist version="1.0"><dict/></plist>\n',
  "pom.xml": '<?xml version="1.0"?>\n<project xmlns="http://maven.apache.org/POM/4.0.0"><modelVersion>4.0.0</modelVersion></project>\n',
  "build.xml": '<?xml version="1.0"?>\n<project name="f" default="all" basedir="."><target name="all"/></project>\n',
  "layout.xml": '<?xml version="1.0" encoding="utf-8"?>\n<LinearLayout xmlns:android="http://schemas.android.com/apk/res/android" android:orientation="vertical"/>\n',
  "app.csproj": '<Project Sdk="Microsoft.NET.Sdk">\n  <PropertyGroup><OutputType>Exe</OutputType></PropertyGroup>\n</Project>\n',
  "page.xhtml": '<?xml version="1.0" encoding="UTF-8"?>\n<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">\n<html xmlns="http://www.w3.org/1999/xhtml"><head><title>t</title></head><body/></html>\n',
  "plain.xml": '<?xml version="1.0"?>\n<notes><note>plain</note></notes>\n',
}
for name, text in docs.items():
    if text is None: continue
    open(os.path.join(out, name), "w").write(text)
svg = '<?xml version="1.0" encoding="UTF-16"?>\n<svg xmlns="http://www.w3.org/2000/svg"/>\n'
open(os.path.join(out, "utf16.svg"), "wb").write(b"\xff\xfe" + svg.encode("utf-16-le"))
# A truncated document still shows its root.
big = '<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg">\n' + '<rect width="1" height="1"/>\n' * 2000
open(os.path.join(out, "long.svg"), "w").write(big)
PY

# Kinds of text.
printf '#!/bin/sh\necho hi\n' > "$out/script.sh"
printf '#!/usr/bin/env python3\nprint("hi")\n' > "$out/script.py"
printf '#!/usr/bin/env -S perl -w\nprint "hi\\n";\n' > "$out/script.pl"
printf '#!/usr/bin/bash\necho hi\n' > "$out/script.bash"
python3 -c 'import json; print(json.dumps({"name": "fixture", "values": list(range(20)), "nested": {"a": [True, None, 1.5e3]}}, indent=2))' > "$out/data.json"
python3 -c '
import json
for i in range(5): print(json.dumps({"i": i, "s": "line"}))' > "$out/data.jsonl"
printf '{"unterminated": [1, 2,\n' > "$out/broken.json"
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$out/key.pem" -out "$out/cert.pem" -subj /CN=fixture -days 1 2>/dev/null
printf 'BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//fixture//EN\r\nBEGIN:VEVENT\r\nUID:1\r\nDTSTART:20240101T000000Z\r\nSUMMARY:x\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n' > "$out/event.ics"
python3 - "$out" <<'PY'
import sys, mailbox, email.message, os
out = sys.argv[1]
m = email.message.EmailMessage()
m["From"] = "a@example.org"; m["To"] = "b@example.org"; m["Subject"] = "fixture"; m["Date"] = "Mon, 01 Jan 2024 00:00:00 +0000"
m.set_content("Hello.\n")
open(os.path.join(out, "message.eml"), "w").write(m.as_string())
path = os.path.join(out, "mailbox.mbox")
if os.path.exists(path): os.remove(path)
box = mailbox.mbox(path); box.add(m); box.flush(); box.close()
import binascii
data = bytes(range(256)) * 2
with open(os.path.join(out, "data.uu"), "w") as f:
    f.write("begin 644 data.bin\n")
    for i in range(0, len(data), 45): f.write(binascii.b2a_uu(data[i:i+45]).decode())
    f.write("`\nend\n")
PY
printf 'one\ntwo\nthree\n' > a.txt; printf 'one\n2\nthree\n' > b.txt
diff -u a.txt b.txt > "$out/change.diff" || true
printf 'CC ?= cc\n\n.PHONY: all\nall: hello\n\nhello: hello.c\n\t$(CC) -o $@ $<\n' > "$out/Makefile"
printf '@article{key,\n  author = {A. Author},\n  title = {Title},\n  year = {2024}\n}\n' > "$out/refs.bib"
printf '#include <stdio.h>\n\nint main(void) {\n  printf("hi\\n");\n  return 0;\n}\n' > hello.c
gcc -fsyntax-only hello.c && cp hello.c "$out/hello.c"
printf '#include <iostream>\n\nint main() {\n  std::cout << "hi\\n";\n}\n' > hello.cpp
g++ -fsyntax-only hello.cpp && cp hello.cpp "$out/hello.cpp"
printf '.TH FIXTURE 1\n.SH NAME\nfixture \\- a page\n.SH DESCRIPTION\nText.\n' > page.1
groff -man -Tutf8 page.1 >/dev/null && cp page.1 "$out/page.1"
groff -man -Tps page.1 > "$out/page.ps"
printf 'caf\xc3\xa9\n' > "$out/accent-utf8.txt"
printf '\xef\xbb\xbfbom text\n' > "$out/bom-utf8.txt"
python3 -c 'import sys; sys.stdout.buffer.write("\ufeffwide text, line one\nline two\n".encode("utf-16-le"))' > "$out/utf16le.txt"
python3 -c 'import sys; sys.stdout.buffer.write("caf\xe9 cr\xe8me br\xfbl\xe9e\n".encode("latin-1"))' > "$out/latin1.txt"
printf 'text then binary\n\0\0\0\1\2\3 more\n' > "$out/nul-bytes.txt"

# Compressed files.
tar --sort=name --mtime=@1700000000 --owner=0 --group=0 -cf files.tar hello.c a.txt
gzip -9 -n -c files.tar > "$out/files.tar.gz"
gzip -9 -n -c "$out/comment-first.svg" > "$out/drawing.svgz"
gzip -9 -n -c hello.c > "$out/hello.c.gz"
bzip2 -9 -c files.tar > "$out/files.tar.bz2"
xz -9 -c files.tar > "$out/files.tar.xz"
xz --format=lzma -c files.tar > "$out/files.tar.lzma"
zstd -q -19 -c files.tar > "$out/files.tar.zst"
lz4 -q -9 -c files.tar > "$out/files.tar.lz4"
lz4 -l -q -9 -c files.tar > "$out/files-legacy.tar.lz4"
compress -c files.tar > "$out/files.tar.Z"
head -c 200 "$out/files.tar.gz" > "$out/truncated.tar.gz"
python3 -c '
import sys, zlib, gzip
sys.stdout.buffer.write(gzip.compress(b"\0" * (8 << 20), 9, mtime=0))' > "$out/zeros-bomb.gz"

# A Windows Installer package from msitools.
cat > product.wxs <<'WXS'
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Fixture" Language="1033" Version="1.0.0" Manufacturer="Fixture" UpgradeCode="12345678-1234-1234-1234-123456789012">
    <Package InstallerVersion="200" Compressed="yes"/>
    <Media Id="1" Cabinet="f.cab" EmbedCab="yes"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder"><Directory Id="D" Name="Fixture">
        <Component Id="C" Guid="12345678-1234-1234-1234-123456789013"><File Id="F" Source="a.txt"/></Component>
      </Directory></Directory>
    </Directory>
    <Feature Id="Main" Level="1"><ComponentRef Id="C"/></Feature>
  </Product>
</Wix>
WXS
wixl -o "$out/fixture.msi" product.wxs
ls -l "$out" | awk '{s += $5} END {print NR - 1 " files, " s " bytes"}'
