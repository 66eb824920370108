#!/usr/bin/env bash
# Makes the extended table's fixtures (tests/fixtures/extended/) with real
# writers from Debian's packages, each cut to a small file that still shows
# its signature. Formats without a free writer are synthesized from their
# published layout (marked "synthesized" below). Not part of the test run: the
# fixtures are committed; run this only to remake them (or give another
# directory to write them to).
set -euo pipefail
export PATH=/usr/bin:/bin:$PATH
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-$PWD/tests/fixtures/extended}")
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# keep FILE BYTES NAME: the first BYTES bytes of FILE as fixture NAME.
keep() { head -c "$2" "$1" > "$out/$3"; }
whole() { cp "$1" "$out/$2"; }
# A few seconds of tone and a small picture to feed the writers.
ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:duration=1" -ac 1 -ar 22050 tone.wav
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=64x48:rate=5" -t 1 -pix_fmt yuv420p clip.y4m
convert -size 16x16 gradient:red-blue pic.png
printf 'hello fixtures\n' > hello.txt

# ---- Executables and code ----
printf 'int main(void){return 0;}\n' > m.c
printf 'int f(void){return 1;}\n' > f.c
gcc -Os -c f.c -o f.o && keep f.o 64 elf64-object.o
gcc -Os -no-pie m.c -o exe && whole exe elf64-executable
gcc -Os -pie -fPIE m.c -o pie && whole pie elf64-pie
gcc -Os -shared -fPIC f.c -o lib.so && whole lib.so elf64-shared.so
clang --target=i386-linux-gnu -c f.c -o f32.o && keep f32.o 64 elf32-object.o
clang --target=x86_64-pc-windows-msvc -c f.c -o coff.obj && keep coff.obj 200 coff-object.obj
clang --target=wasm32 -c f.c -o f.wasm && keep f.wasm 64 wasm.wasm
clang -c -emit-llvm f.c -o f.bc && keep f.bc 64 llvm-bitcode.bc
clang --target=arm64-apple-macos11 -c f.c -o macho.o && keep macho.o 64 macho64.o
clang --target=i386-apple-macos10.4 -c f.c -o macho32.o && keep macho32.o 64 macho32.o
printf 'class A { public static void main(String[] a) {} }\n' > A.java
javac A.java && keep A.class 64 java-class.class
python3 - <<'PY'
import py_compile
open('mod.py','w').write('x = 1\n')
py_compile.compile('mod.py', cfile='mod.pyc')
PY
whole mod.pyc pyc3.11.pyc
printf 'msgid "a"\nmsgstr "b"\n' > m.po && msgfmt m.po -o m.mo && whole m.mo gettext-mo.mo
cp "$(find /usr/share/terminfo /lib/terminfo -name xterm -type f -print -quit)" terminfo && keep terminfo 512 terminfo
printf 'Zone Test/Zone 1:00 - TST\n' > zone.src && zic -d zi zone.src && keep zi/Test/Zone 64 tzif
printf 'x' > member && ar rc lib.a member && whole lib.a ar.a
mkdir -p pkg/DEBIAN && printf 'Package: t\nVersion: 1\nArchitecture: all\nMaintainer: t <t@t>\nDescription: t\n' > pkg/DEBIAN/control
dpkg-deb --root-owner-group -Zxz -b pkg t.deb >/dev/null && keep t.deb 200 deb.deb
# synthesized: a DOS header whose new-header pointer leads to a PE32+ header
python3 - <<'PY'
import struct
mz = bytearray(b'MZ' + b'\0' * 0x3A) + struct.pack('<I', 0x40)
pe = b'PE\0\0' + struct.pack('<HHIIIHH', 0x8664, 0, 0, 0, 0, 240, 0x22)
opt = bytearray(240); struct.pack_into('<H', opt, 0, 0x20B); struct.pack_into('<I', opt, 108, 16)
open('pe.exe', 'wb').write(bytes(mz) + pe + bytes(opt))
PY
whole pe.exe pe32plus.exe
# synthesized from the published layouts: the headers of what no installed
# writer makes here (a .NET image, a core dump, a universal binary, a Dalvik
# file, kernel images, other Python versions, 32-bit terminfo numbers)
python3 - "$out" <<'PY'
import struct, sys
o = sys.argv[1]
w = lambda n, b: open(o + '/' + n, 'wb').write(b)
mz = bytearray(b'MZ' + b'\0' * 0x3A) + struct.pack('<I', 0x40)
opt = bytearray(224); struct.pack_into('<H', opt, 0, 0x10B); struct.pack_into('<I', opt, 92, 16)
struct.pack_into('<II', opt, 96 + 14 * 8, 0x2008, 72)
w('dotnet.exe', bytes(mz) + b'PE\0\0' + struct.pack('<HHIIIHH', 0x14C, 0, 0, 0, 0, 224, 0x102) + bytes(opt))
w('dos-mz.exe', b'MZ\x90\x00\x03\x00\x00\x00\x04\x00' + bytes(54) + b'\xb4\x4c\xcd\x21')
core = bytearray(64); core[0:4] = b'\x7fELF'; core[4:7] = b'\x02\x01\x01'; struct.pack_into('<HH', core, 16, 4, 62)
w('elf64-core', bytes(core))
w('macho-fat', b'\xca\xfe\xba\xbe' + struct.pack('>I', 2) + struct.pack('>IIIII', 0x01000007, 3, 4096, 0, 12) * 2)
w('dex.dex', b'dex\n035\0' + bytes(104))
boot = bytearray(0x210); boot[0x1FE:0x200] = b'\x55\xaa'; boot[0x202:0x206] = b'HdrS'
w('linux-bzimage', bytes(boot))
arm = bytearray(64); arm[56:60] = b'ARM\x64'; w('linux-arm64-image', bytes(arm))
w('pyc2.pyc', struct.pack('<HH', 62211, 0x0A0D) + bytes(4) + b'c')
w('pyc3.0-3.5.pyc', struct.pack('<HH', 3351, 0x0A0D) + bytes(8) + b'\xe3')
for name, magic in (('pyc3.6', 3379), ('pyc3.7', 3394), ('pyc3.8', 3413), ('pyc3.9', 3425),
                    ('pyc3.10', 3439), ('pyc3.12', 3531), ('pyc3.13', 3571)):
    header = 12 if magic < 3390 else 16
    w(name + '.pyc', struct.pack('<HH', magic, 0x0A0D) + bytes(header - 4) + b'\xe3')
w('terminfo2', struct.pack('<hhhhhh', 0x021E, 6, 1, 1, 1, 2) + b'test|\0')
zimage = bytearray(64); zimage[36:40] = bytes.fromhex('18286f01'); w('linux-arm-zimage', bytes(zimage))
riscv = bytearray(64); riscv[48:60] = b'RISCV\0\0\0RSC\x05'; w('linux-riscv-image', bytes(riscv))
w('cpio-bin-be.cpio', struct.pack('>HHHHHHHHHHHHH', 0o70707, 0, 0, 0o100644, 0, 0, 1, 0, 0, 0, 2, 0, 0) + b'a\0')
ftyp = lambda major, *compat: struct.pack('>I', 16 + 4 * len(compat)) + b'ftyp' + major + bytes(4) + b''.join(compat)
w('heif.heif', ftyp(b'mif1', b'mif1', b'miaf'))
w('m4v.m4v', ftyp(b'M4V ', b'M4V ', b'M4A ', b'mp42', b'isom'))
w('iso-media.mp4', ftyp(b'xyzw', b'xyzw'))
PY

# ---- Archives, compression, filesystems ----
seq 1 2000 > data.txt
xz -k -c data.txt > d.xz && keep d.xz 64 xz.xz
xz --format=lzma -k -c data.txt > d.lzma && keep d.lzma 64 lzma.lzma
bzip2 -k -c data.txt > d.bz2 && keep d.bz2 64 bzip2.bz2
zstd -q -c data.txt > d.zst && keep d.zst 64 zstd.zst
lz4 -q -c data.txt > d.lz4 && keep d.lz4 64 lz4.lz4
lz4 -q -l -c data.txt > dl.lz4 && keep dl.lz4 64 lz4-legacy.lz4
lzip -k -c data.txt > d.lz && keep d.lz 64 lzip.lz
lzop -c data.txt > d.lzo && keep d.lzo 64 lzop.lzo
7z a -bd -bso0 d.7z data.txt && keep d.7z 64 7z.7z
gcab -c d.cab data.txt && keep d.cab 64 cab.cab
for fmt in bin odc newc crc; do echo data.txt | cpio --quiet -o -H $fmt > c.$fmt; done
keep c.bin 64 cpio-bin-le.cpio; keep c.odc 64 cpio-odc.cpio; keep c.newc 64 cpio-newc.cpio; keep c.crc 64 cpio-crc.cpio
mkdir -p tree && cp data.txt tree/
genisoimage -quiet -o d.iso tree && keep d.iso 34816 iso9660.iso
genisoimage -quiet -udf -o u.iso tree && keep u.iso 38920 udf.iso
mksquashfs tree d.sqsh -quiet -noappend >/dev/null && keep d.sqsh 96 squashfs.sqsh
wimcapture tree d.wim >/dev/null && keep d.wim 64 wim.wim
arj a -i -y d.arj data.txt >/dev/null && keep d.arj 64 arj.arj
# synthesized: RAR 4 and 5 marker blocks and main headers (no free writer)
printf 'Rar!\x1a\x07\x00\xcf\x90\x73\x00\x00\x0d\x00\x00\x00\x00\x00\x00\x00' > "$out/rar4.rar"
printf 'Rar!\x1a\x07\x01\x00\x33\x92\xb5\xe5\x0a\x01\x05\x06\x00\x05\x01\x01\x80\x80\x00' > "$out/rar5.rar"
# synthesized: an RPM lead (rpmbuild needs a spec and a build tree)
python3 -c "
import struct,sys
lead=b'\xed\xab\xee\xdb'+bytes([3,0])+struct.pack('>H',0)+struct.pack('>H',1)+b'fixture-1-1'.ljust(66,b'\0')+struct.pack('>HH',1,5)+bytes(16)
open('$out/rpm.rpm','wb').write(lead)"
# synthesized: a UDIF trailer after a little data
python3 -c "
import struct
t=bytearray(512); t[0:4]=b'koly'; struct.pack_into('>II',t,4,4,512)
open('$out/dmg.dmg','wb').write(b'\0'*64+bytes(t))"

# ---- Images ----
cwebp -quiet pic.png -o p.webp && whole p.webp webp.webp
opj_compress -n 2 -i pic.png -o p.jp2 >/dev/null && keep p.jp2 64 jp2.jp2
opj_compress -n 2 -i pic.png -o p.j2k >/dev/null && keep p.j2k 64 j2k.j2k
cjxl -q 90 pic.png p.jxl >/dev/null 2>&1 && keep p.jxl 64 jxl-codestream.jxl
cjxl --container=1 pic.png pc.jxl >/dev/null 2>&1 && keep pc.jxl 64 jxl.jxl
heif-enc -q 50 pic.png -o p.heic >/dev/null && keep p.heic 64 heic.heic
avifenc pic.png p.avif >/dev/null && keep p.avif 64 avif.avif
for f in dds xcf fits dpx cin hdr sgi pam pfm psb jng mng; do
  convert pic.png "p.$f" 2>/dev/null || true
done
keep p.dds 128 dds.dds; keep p.fits 80 fits.fits; keep p.dpx 64 dpx.dpx
keep p.cin 64 cineon.cin; keep p.hdr 64 radiance-hdr.hdr; keep p.sgi 64 sgi.sgi; keep p.pam 64 pam.pam
keep p.pfm 32 pfm.pfm; keep p.psb 64 psb.psb; keep p.jng 64 jng.jng; keep p.mng 64 mng.mng
convert pic.png -resize 32x32 p32.png && png2icns p.icns p32.png >/dev/null && keep p.icns 64 icns.icns
ffmpeg -loglevel error -y -i pic.png -c:v exr -f image2 p.exr && keep p.exr 64 exr.exr
ffmpeg -loglevel error -y -i pic.png -f image2 -c:v qoi p.qoi && keep p.qoi 32 qoi.qoi
ffmpeg -loglevel error -y -f lavfi -i "testsrc=size=32x32:rate=5" -t 1 -f apng -plays 0 p.apng && keep p.apng 64 apng.png
convert pic.png p.pbm && cjb2 p.pbm p.djvu && keep p.djvu 64 djvu.djvu
djvm -c pm.djvu p.djvu p.djvu && keep pm.djvu 64 djvu-multi.djvu
# synthesized: DICOM preamble, XCF, Sun icon, FLI and FLC headers, BPG, FLIF, farbfeld
python3 - "$out" <<'PY'
import struct, sys
o = sys.argv[1]
open(o + '/dicom.dcm', 'wb').write(b'\0' * 128 + b'DICM' + b'\x02\x00\x00\x00UL\x04\x00\x00\x00\x00\x00')
open(o + '/xcf.xcf', 'wb').write(b'gimp xcf v011\0' + struct.pack('>III', 16, 16, 0))
open(o + '/sun-icon.icon', 'wb').write(b'/* Format_version=1, Width=16, Height=16, Depth=1, Valid_bits_per_item=16\n */\n')
for name, magic in (('fli.fli', 0xAF11), ('flc.flc', 0xAF12)):
    open(o + '/' + name, 'wb').write(struct.pack('<IHHHHH', 128, magic, 1, 320, 200, 8) + bytes(112))
open(o + '/bpg.bpg', 'wb').write(b'BPG\xfb\x00\x00\x10\x10\x00')
open(o + '/flif.flif', 'wb').write(b'FLIF1\x31\x10\x10\x00')
open(o + '/farbfeld.ff', 'wb').write(b'farbfeld' + struct.pack('>II', 1, 1) + bytes(8))
PY

# ---- Audio ----
flac -s -f tone.wav -o t.flac && keep t.flac 128 flac.flac
oggenc -Q tone.wav -o t.ogg && keep t.ogg 128 ogg-vorbis.ogg
opusenc --quiet tone.wav t.opus && keep t.opus 128 ogg-opus.opus
speexenc tone.wav t.spx 2>/dev/null && keep t.spx 128 ogg-speex.spx
flac -s -f --ogg tone.wav -o t.oga && keep t.oga 128 ogg-flac.oga
ffmpeg -loglevel error -y -i clip.y4m -c:v libtheora -f ogg t.ogv && keep t.ogv 128 ogg-theora.ogv
lame --silent tone.wav t.mp3 && keep t.mp3 2048 mp3.mp3
ffmpeg -loglevel error -y -i tone.wav -c:a libmp3lame -f mp3 ti.mp3 && keep ti.mp3 2048 mp3-id3.mp3
ffmpeg -loglevel error -y -i tone.wav -c:a aac -f adts t.aac && keep t.aac 2048 aac-adts.aac
ffmpeg -loglevel error -y -i tone.wav -ar 48000 -c:a ac3 -f ac3 t.ac3 && keep t.ac3 4096 ac3.ac3
ffmpeg -loglevel error -y -i tone.wav -ar 48000 -c:a eac3 -f eac3 t.eac3 && keep t.eac3 4096 eac3.eac3
ffmpeg -loglevel error -y -i tone.wav -ar 48000 -ac 2 -strict -2 -c:a dca -f dts t.dts && keep t.dts 64 dts.dts
sox tone.wav t.aiff && keep t.aiff 64 aiff.aiff
sox tone.wav -e u-law t.aifc && keep t.aifc 64 aifc.aifc
sox tone.wav t.au && keep t.au 64 au.au
ffmpeg -loglevel error -y -i tone.wav -f caf t.caf && keep t.caf 64 caf.caf
ffmpeg -loglevel error -y -i tone.wav -c:a wavpack -f wv t.wv && keep t.wv 64 wavpack.wv
ffmpeg -loglevel error -y -i tone.wav -c:a tta -f tta t.tta && keep t.tta 64 tta.tta
ffmpeg -loglevel error -y -i tone.wav -f w64 t.w64 && keep t.w64 64 wave64.w64
# AMR: synthesized (a header and one frame type byte) where ffmpeg has no AMR encoder
ffmpeg -loglevel error -y -i tone.wav -ar 8000 -c:a libopencore_amrnb -f amr t.amr 2>/dev/null && keep t.amr 32 amr.amr || printf '#!AMR\n\x3c' > "$out/amr.amr"
ffmpeg -loglevel error -y -i tone.wav -ar 16000 -c:a adpcm_adx -f adx t.adx && keep t.adx 64 adx.adx
sox tone.wav t.voc && keep t.voc 64 voc.voc
# synthesized: Musepack SV8, Monkey's Audio, AMR-WB, RIFF MIDI and tracker
# module headers (no free writer in Debian's packages)
python3 - "$out" <<'PY'
import struct, sys
o = sys.argv[1]
open(o + '/musepack.mpc', 'wb').write(b'MPCKSH\x0b\x00\x00\x00\x00\x08\x00\x00')
open(o + '/ape.ape', 'wb').write(b'MAC \x96\x0f' + struct.pack('<IIIIII', 52, 24, 0, 0, 0, 0))
open(o + '/amr-wb.awb', 'wb').write(b'#!AMR-WB\n\x04')
midi = b'MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0'
open(o + '/riff-midi.rmi', 'wb').write(b'RIFF' + struct.pack('<I', 12 + len(midi)) + b'RMIDdata' + struct.pack('<I', len(midi)) + midi)
mod = bytearray(1084); mod[0:4] = b'test'; mod[1080:1084] = b'M.K.'
open(o + '/mod.mod', 'wb').write(bytes(mod))
s3m = bytearray(96); s3m[0:4] = b'test'; s3m[28] = 0x1A; s3m[29] = 16; s3m[44:48] = b'SCRM'
open(o + '/s3m.s3m', 'wb').write(bytes(s3m))
open(o + '/xm.xm', 'wb').write(b'Extended Module: test'.ljust(37, b' ') + b'\x1aFastTracker v2.00   \x04\x01')
open(o + '/it.it', 'wb').write(b'IMPMtest'.ljust(64, b'\0'))
PY

# ---- Video and containers ----
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg4 -f mp4 v.mp4 && keep v.mp4 64 mp4.mp4
ffmpeg -loglevel error -y -i tone.wav -c:a aac -f ipod a.m4a && keep a.m4a 64 m4a.m4a
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg4 -f mov v.mov && keep v.mov 64 mov.mov
ffmpeg -loglevel error -y -i clip.y4m -s 176x144 -c:v h263 -f 3gp v.3gp && keep v.3gp 64 3gp.3gp
ffmpeg -loglevel error -y -i clip.y4m -s 176x144 -c:v h263 -f 3g2 v.3g2 && keep v.3g2 64 3g2.3g2
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg4 -f matroska v.mkv && keep v.mkv 64 matroska.mkv
ffmpeg -loglevel error -y -i clip.y4m -c:v libvpx -f webm v.webm && keep v.webm 64 webm.webm
ffmpeg -loglevel error -y -i clip.y4m -c:v flv -f flv v.flv && keep v.flv 64 flv.flv
ffmpeg -loglevel error -y -i clip.y4m -c:v wmv2 -f asf v.asf && keep v.asf 64 asf.asf
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg2video -f vob v.mpg && keep v.mpg 64 mpeg-ps.mpg
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg2video -f mpegts v.ts && keep v.ts 1504 mpeg-ts.ts
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg2video -f mpeg2video v.m2v && keep v.m2v 64 mpeg-video.m2v
ffmpeg -loglevel error -y -i clip.y4m -c:v libx264 -f h264 v.h264 && keep v.h264 64 h264.h264
ffmpeg -loglevel error -y -i clip.y4m -c:v libx265 -f hevc v.h265 2>/dev/null && keep v.h265 64 h265.h265
ffmpeg -loglevel error -y -i clip.y4m -c:v rv10 -f rm v.rm && keep v.rm 64 realmedia.rm
ffmpeg -loglevel error -y -i clip.y4m -s 720x576 -r 25 -c:v mpeg2video -f mxf v.mxf && keep v.mxf 64 mxf.mxf
ffmpeg -loglevel error -y -i clip.y4m -c:v libvpx -f ivf v.ivf && keep v.ivf 64 ivf.ivf
keep clip.y4m 64 y4m.y4m
ffmpeg -loglevel error -y -i clip.y4m -s 720x576 -r 25 -pix_fmt yuv420p -c:v dvvideo -f dv v.dv && keep v.dv 512 dv.dv
ffmpeg -loglevel error -y -i clip.y4m -c:v mpeg4 -f nut v.nut && keep v.nut 64 nut.nut
ffmpeg -loglevel error -y -i clip.y4m -c:v flv -f swf v.swf && keep v.swf 64 swf.swf
# synthesized: Bink and Smacker headers; compressed SWF headers
printf 'BIKi\x00\x10\x00\x00\x01\x00\x00\x00' > "$out/bink.bik"
printf 'SMK2\x40\x00\x00\x00\x30\x00\x00\x00\x01\x00\x00\x00' > "$out/smacker.smk"
printf 'CWS\x0a\x20\x00\x00\x00\x78\x9c' > "$out/swf-zlib.swf"
printf 'ZWS\x0d\x20\x00\x00\x00\x10\x00\x00\x00\x5d\x00\x00\x01\x00' > "$out/swf-lzma.swf"

# ---- Documents and data ----
sqlite3 d.sqlite 'create table t(x);' && keep d.sqlite 100 sqlite3.sqlite
printf 'k\nv\n' | db_load -T -t hash d.hash.db && keep d.hash.db 64 bdb-hash.db
printf 'k\nv\n' | db_load -T -t btree d.btree.db && keep d.btree.db 64 bdb-btree.db
printf 'store k v\n' | gdbmtool -n d.gdbm >/dev/null 2>&1 || gdbmtool d.gdbm store k v
keep d.gdbm 64 gdbm.gdbm
printf 'VERSION=3\nformat=bytevalue\nHEADER=END\n 6b\n 76\nDATA=END\n' | mdb_load -n -f /dev/stdin d.lmdb && keep d.lmdb 64 lmdb.mdb
printf '.TH T 1\nhello\n' > t.man && groff -Tdvi t.man > t.dvi && keep t.dvi 64 dvi.dvi
gs -q -dBATCH -dNOPAUSE -sDEVICE=ljet4 -sOutputFile=t.pcl -c showpage && keep t.pcl 64 pcl.pcl
gs -q -dBATCH -dNOPAUSE -sDEVICE=pxlmono -sOutputFile=t.pxl -c showpage && keep t.pxl 512 pclxl.pxl
keep "$(find /usr/share/color /usr/share/ghostscript -name '*.icc' -print -quit)" 128 icc.icc
ttx_font=$(find /usr/share/fonts -name '*.ttf' -print -quit)
keep "$ttx_font" 256 ttf.ttf
otf_font=$(find /usr/share/fonts -name '*.otf' -print -quit)
[ -n "$otf_font" ] && keep "$otf_font" 256 otf.otf
python3 - "$ttx_font" "$out" <<'PY'
import sys
from fontTools.ttLib import TTFont, TTCollection
f = TTFont(sys.argv[1])
f.flavor = 'woff'; f.save('f.woff')
f.flavor = None
c = TTCollection(); c.fonts = [TTFont(sys.argv[1]), TTFont(sys.argv[1])]; c.save('f.ttc')
try:
    f.flavor = 'woff2'; f.save('f.woff2')
except Exception:
    pass
PY
keep f.woff 64 woff.woff; keep f.ttc 64 ttc.ttc; [ -s f.woff2 ] && keep f.woff2 64 woff2.woff2
mkeot "$ttx_font" > f.eot && keep f.eot 128 eot.eot
pfb=$(find /usr/share/fonts -name '*.pfb' -print -quit); [ -n "$pfb" ] && keep "$pfb" 64 pfb.pfb
t1=$(find /usr/share/fonts -name '*.t1' -print -quit); [ -n "$t1" ] && keep "$t1" 64 pfa.t1
pcf=$(find /usr/share/fonts -name '*.pcf.gz' -print -quit); [ -n "$pcf" ] && { zcat "$pcf" > f.pcf; keep f.pcf 64 pcf.pcf; }
# Console fonts: the first of each PSF version.
for psf in /usr/share/consolefonts/*.psf.gz; do
  zcat "$psf" > f.psf
  case "$(head -c 2 f.psf | od -An -tx1 | tr -d ' ')" in
    3604) [ -e "$out/psf1.psf" ] || keep f.psf 64 psf1.psf ;;
    72b5) [ -e "$out/psf2.psf" ] || keep f.psf 64 psf2.psf ;;
  esac
done
printf 'STARTFONT 2.1\nFONT -t-t-medium-r-normal--8-80-75-75-c-80-iso10646-1\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nCHARS 0\nENDFONT\n' > "$out/bdf.bdf"
convert -size 8x8 xc:black cur.png && printf '8 0 0 cur.png\n' > cur.cfg && xcursorgen cur.cfg cur.xc
keep cur.xc 64 xcursor.xcur
git init -q repo && (cd repo && echo x > x && git add x && git -c user.email=t@t -c user.name=t commit -qm x && git gc -q)
keep repo/.git/index 64 git-index
keep "$(ls repo/.git/objects/pack/*.pack | head -1)" 64 git-pack.pack
keep "$(ls repo/.git/objects/pack/*.idx | head -1)" 64 git-pack-index.idx
openssl req -x509 -newkey rsa:1024 -nodes -keyout k.pem -subj /CN=t -days 1 -outform DER -out c.der 2>/dev/null && keep c.der 64 x509-der.der
export GNUPGHOME="$work/gnupg" && mkdir -m 700 "$GNUPGHOME"
gpg -q --batch --passphrase x --pinentry-mode loopback -c -o m.gpg hello.txt && keep m.gpg 64 openpgp.gpg
gpg -q --batch --passphrase '' --quick-gen-key 'Fixture <f@example.org>' ed25519 sign 2>/dev/null
gpg -q --export > pub.gpg && keep pub.gpg 64 openpgp-key.gpg
gpg -q --batch --detach-sign -o d.sig hello.txt && keep d.sig 64 openpgp-signature.sig
python3 -c "import plistlib; open('$out/bplist.plist','wb').write(plistlib.dumps({'a': 1}, fmt=plistlib.FMT_BINARY))"
# synthesized from the published layouts: pcap and pcapng headers, a registry
# hive, a shortcut, a minidump, a CHM, Mobipocket and PalmDOC headers, an
# Access 2007 database, a PSF 2 font and a cramfs superblock
python3 - "$out" <<'PY'
import struct, sys
o = sys.argv[1]
w = lambda n, b: open(o + '/' + n, 'wb').write(b)
w('pcap.pcap', struct.pack('<IHHiIII', 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1))
w('pcapng.pcapng', struct.pack('<IIIHHqI', 0x0A0D0D0A, 28, 0x1A2B3C4D, 1, 0, -1, 28))
hive = bytearray(4100); hive[0:4] = b'regf'; hive[4096:4100] = b'hbin'; w('regf.dat', bytes(hive))
w('lnk.lnk', bytes.fromhex('4c0000000114020000000000c000000000000046') + bytes(56))
w('minidump.dmp', b'MDMP\x93\xa7\x00\x00' + bytes(24))
w('chm.chm', b'ITSF\x03\x00\x00\x00\x60\x00\x00\x00\x01\x00\x00\x00')
pdb = lambda t: b'book'.ljust(32, b'\0') + bytes(28) + t + bytes(18)
w('mobi.mobi', pdb(b'BOOKMOBI')); w('palmdoc.pdb', pdb(b'TEXtREAd'))
w('accdb.accdb', b'\x00\x01\x00\x00Standard ACE DB\x00' + bytes(12))
w('xmf.xmf', b'XMF_2.00' + struct.pack('>II', 2, 0) + bytes(8))
# a data-fork font: header, 16 bytes of data, the map with one 'sfnt' type
fork_map = bytes(16) + bytes(8) + struct.pack('>HH', 28, 50) + struct.pack('>H', 0) + b'sfnt' + struct.pack('>HH', 0, 10) + bytes(12)
w('dfont.dfont', struct.pack('>IIII', 256, 256 + 16, 16, len(fork_map)) + bytes(240) + bytes(16) + fork_map)
w('cramfs.cramfs', struct.pack('<IIII', 0x28CD3D45, 4096, 0, 0) + b'Compressed ROMFS' + bytes(16))
PY
echo "fixtures in $out: $(ls "$out" | wc -l) files, $(du -sh "$out" | cut -f1)"
