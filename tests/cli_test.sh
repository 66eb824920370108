#!/usr/bin/env bash
# End-to-end tests of the command-line tool. Usage: cli_test.sh PATH-TO-zovfi
set -u
tool="$1"
dir="$(mktemp -d)"
trap 'chmod -R u+rwx "$dir" 2>/dev/null; rm -rf "$dir"' EXIT
fails=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"; echo "  expected: $2"; echo "  actual:   $3"; fails=$((fails + 1))
  fi
}
# The catalogue's name of an ID, as --list gives it.
name_of() { "$tool" --list | awk -F'\t' -v id="$1" '$1 == id { print $3 }'; }

printf '\x89PNG\r\n\x1a\n0000' > "$dir/a.png"
printf 'GIF89a......' > "$dir/b.gif"
printf 'hello world, this is text\n' > "$dir/notes"
png=$(name_of 1574); gif=$(name_of 1503)

# Plain output, --id, the MIME forms, -b, and the exit status.
check "plain" "$dir/a.png: $png" "$("$tool" "$dir/a.png")"
check "id" "$dir/a.png: 1574 $png" "$("$tool" --id "$dir/a.png")"
check "mime-type brief" "image/png" "$("$tool" --mime-type -b "$dir/a.png")"
check "old --mime with bundled -bi" "$("$tool" --mime -b "$dir/notes")" "$("$tool" -bi "$dir/notes")"
check "charset of ASCII text" "text/plain; charset=us-ascii" "$("$tool" -bi --builtin-only "$dir/notes")"
check "no charset for binary" "image/png" "$("$tool" -bi "$dir/a.png")"
check "mime-encoding" "us-ascii
binary" "$("$tool" -b --mime-encoding --builtin-only "$dir/notes" "$dir/a.png")"
check "text by default" "Plain text" "$("$tool" -b --builtin-only "$dir/notes")"
check "no text" "Unknown format" "$("$tool" -b --builtin-only --no-text "$dir/notes")"
check "exclude text" "Unknown format" "$("$tool" -b --builtin-only --exclude=text "$dir/notes")"
check "extension" "png" "$("$tool" -b --extension "$dir/a.png")"
"$tool" "$dir/a.png" >/dev/null; check "status ok" 0 $?

# Usage: one line and a pointer to --help on standard error, status 2.
for bad in --bogus -q "-b -x" "--brief=yes" "-jx" "-j 0" "--exclude nothing"; do
  # shellcheck disable=SC2086
  "$tool" $bad "$dir/a.png" >"$dir/out" 2>"$dir/err"; status=$?
  check "usage status: $bad" 2 "$status"
  check "usage output: $bad" "0 2" "$(wc -l < "$dir/out") $(wc -l < "$dir/err")"
done
grep -q "^Try 'zovfi --help'" "$dir/err"; check "usage points to --help" 0 $?
"$tool" -b --files-from 2>/dev/null; check "a value missing at the end" 2 $?

# --opt=value and bundled short options that take values.
printf '%s\n' "$dir/a.png" > "$dir/list1"
check "--files-from=FILE" "$png" "$("$tool" -b --files-from="$dir/list1")"
check "-bf FILE" "$png" "$("$tool" -bf "$dir/list1")"
check "--separator=SEP" "$dir/a.png| $png" "$("$tool" --separator='|' "$dir/a.png")"
check "-F bundled with its value" "$dir/a.png# $png" "$("$tool" -F# "$dir/a.png")"
check "--jobs=N" "$dir/a.png: $png" "$("$tool" --jobs=3 "$dir/a.png")"
check "-0 writes a NUL after the path" "$(printf '%s\0: %s\n' "$dir/a.png" "$png" | od -c)" \
  "$("$tool" -0 "$dir/a.png" | od -c)"

# Errors: one line on standard output in file(1)'s words, nothing on
# standard error, status 1; the rest is still identified.
"$tool" "$dir/missing" "$dir/a.png" >"$dir/out" 2>"$dir/err"; check "status missing" 1 $?
check "error line" "$dir/missing: cannot open \`$dir/missing' (No such file or directory)
$dir/a.png: $png" "$(cat "$dir/out")"
check "nothing printed twice" 0 "$(wc -c < "$dir/err")"
"$tool" -E "$dir/a.png" "$dir/missing" "$dir/b.gif" >"$dir/out"; check "-E status" 1 $?
check "-E stops at the first unreadable path" 2 "$(wc -l < "$dir/out")"

# Lists: blank lines and embedded NULs give error lines, so that input and
# output stay paired; a NUL-separated list has its own option.
printf '%s\n\n%s\0%s\n%s\n' "$dir/a.png" "$dir/a.png" "$dir/b.gif" "$dir/b.gif" \
  | "$tool" -f - >"$dir/out"; check "list with bad lines: status" 1 $?
check "list with bad lines" "$dir/a.png: $png
: cannot open \`' (No such file or directory)
$dir/a.png\\x00$dir/b.gif: cannot open \`$dir/a.png\\x00$dir/b.gif' (embedded NUL; use --files-from0)
$dir/b.gif: $gif" "$(cat "$dir/out")"
printf '%s\0%s\0' "$dir/a.png" "$dir/b.gif" > "$dir/list0"
check "files-from0" "$png
$gif" "$("$tool" -b --files-from0 "$dir/list0")"
check "old --files-from with --null" "$png
$gif" "$("$tool" -b --files-from "$dir/list0" --null)"
printf '%s\r\n' "$dir/a.png" | "$tool" -bf - >"$dir/out"
check "CRLF list" "$png" "$(cat "$dir/out")"

# Special files are named, not opened; an empty file is "empty" with the
# extended answers and keeps the built-in answer without them.
mkfifo "$dir/fifo"; : > "$dir/empty"; ln -s notes "$dir/link"; ln -s nowhere "$dir/dangling"
check "specials" "directory
fifo (named pipe)
character special (1/3)
symbolic link to notes
broken symbolic link to nowhere
empty" "$(timeout 20 "$tool" -b "$dir" "$dir/fifo" /dev/null "$dir/link" "$dir/dangling" "$dir/empty")"
check "-L follows a link" "$("$tool" -b "$dir/notes")" "$("$tool" -bL "$dir/link")"
check "-h after -L names it" "symbolic link to notes" "$("$tool" -b -L -h "$dir/link")"
check "empty, built-in only" "Plain text" "$("$tool" -b --builtin-only "$dir/empty")"
"$tool" --json "$dir/empty" | grep -q '"label":"empty".*"size":0,'
check "empty in JSON: the library's answer" 0 $?
check "-s reads a character device" "$("$tool" -b --no-text - </dev/null)" "$("$tool" -bs --no-text /dev/null)"

# Standard input: at most the bound is read, so an endless stream answers.
yes | timeout 20 "$tool" -b - >"$dir/out"; check "yes | zovfi - status" 0 $?
check "yes | zovfi - answers" 1 "$(wc -l < "$dir/out")"
{ cat "$dir/a.png"; head -c 3000000 /dev/zero; } | "$tool" --json - >"$dir/out"
python3 - "$dir/out" <<'PY'
import json, sys
o = json.loads(open(sys.argv[1]).read())
assert o["id"] == 1574 and "size" not in o, o   # cut at the bound: no size
PY
check "long standard input" 0 $?
check "stdin size" '"size":12' "$("$tool" --json - < "$dir/a.png" | grep -o '"size":[0-9]*')"

# JSON: one object per path, with label, extensions as an array, size and
# basis; an error with its errno name.
"$tool" --json "$dir/a.png" "$dir/missing" "$dir/fifo" >"$dir/json"
python3 - "$dir/json" <<'PY'
import json, sys
png, missing, fifo = [json.loads(l) for l in open(sys.argv[1])]
assert png["id"] == 1574 and png["mime"] == "image/png" and "label" in png, png
assert png["extensions"] == ["png"] and png["size"] == 12 and png["basis"] == "builtin:195", png
assert missing["error"] == "No such file or directory" and missing["errno"] == "ENOENT", missing
assert fifo["name"] == "fifo (named pipe)" and fifo["mime"] == "inode/fifo", fifo
PY
check "json fields" 0 $?

# Names that could break a line or fool a terminal, in both outputs: control
# bytes, bytes that are not UTF-8, C1 controls (U+009B), bidirectional
# overrides (U+202E, U+2066) and plain non-ASCII letters.
mkdir "$dir/names"
while IFS='|' read -r raw plain; do
  name=$(printf "$raw")
  cp "$dir/b.gif" "$dir/names/$name"
  check "escaped name $raw" "$dir/names/$plain: $gif" "$("$tool" "$dir/names/$name")"
done <<'EOF2'
new\nline|new\nline
bad\377name|bad\xffname
csi\302\233name|csi\xc2\x9bname
rlo\342\200\256name|rlo\xe2\x80\xaename
lri\342\201\246name|lri\xe2\x81\xa6name
caf\303\251|café
back\\slash|back\\slash
\tlead|\tlead
tail\302\233|tail\xc2\x9b
quote"d|quote"d
\377|\xff
EOF2
"$tool" --json -r "$dir/names" >"$dir/json"
python3 - "$dir/json" <<'PY'
import json, sys
raw = open(sys.argv[1], "rb").read()
assert b"\xc2\x9b" not in raw and b"\xe2\x80\xae" not in raw and b"\xe2\x81\xa6" not in raw, raw
paths = [json.loads(l)["path"].rsplit("/", 1)[1] for l in raw.decode().splitlines()]
assert sorted(paths) == sorted(["new\nline", "bad\udcffname", "csi\u009bname", "rlo\u202ename",
                                "lri\u2066name", "caf\u00e9", "back\\slash", "\tlead", "tail\u009b",
                                'quote"d', "\udcff"]), paths
PY
check "json names" 0 $?

# A walk: every entry one line, links and FIFOs named, sorted.
mkdir -p "$dir/tree/sub"
cp "$dir/a.png" "$dir/tree/sub/z.png"
cp "$dir/b.gif" "$dir/tree/$(printf 'new\nline')"
mkfifo "$dir/tree/fifo"
ln -s sub "$dir/tree/link"
check "walk" "$dir/tree/fifo: fifo (named pipe)
$dir/tree/link: symbolic link to sub
$dir/tree/new\\nline: $gif
$dir/tree/sub/z.png: $png" "$(timeout 20 "$tool" -r "$dir/tree")"

# -r reports what it cannot read: an unreadable directory, a path too long.
deep="$dir/deep"; mkdir "$deep"
long=$(printf 'd%.0s' $(seq 1 200))
(cd "$deep" && for _ in $(seq 1 25); do mkdir "$long" && cd "$long" || exit 1; done && printf 'x' > f)
"$tool" -r "$deep" >"$dir/out"; check "too long: status" 1 $?
grep -q "(File name too long)$" "$dir/out"; check "too long: error line" 0 $?
mkdir "$dir/tree/locked"; printf 'secret' > "$dir/tree/locked/f"; chmod 000 "$dir/tree/locked"
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$dir"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  timeout 20 "${as_user[@]}" "$tool" -r --json "$dir/tree" >"$dir/json2"
  check "unreadable directory: status" 1 $?
  grep -q '"path":"[^"]*locked","error":"Permission denied","errno":"EACCES"' "$dir/json2"
  check "unreadable directory: error line" 0 $?
fi
chmod 755 "$dir/tree/locked"; rm -rf "$dir/tree/locked"

# A write error is an error: a message and a status of its own.
timeout 20 "$tool" -r "$dir/tree" >/dev/full 2>"$dir/err"; check "write error status" 3 $?
grep -q "write error" "$dir/err"; check "write error message" 0 $?
"$tool" --list >/dev/full 2>/dev/null; check "write error, --list" 3 $?

# -p restores the access time of the files it reads.
touch -a -d 2001-01-01 "$dir/notes"
before=$(stat -c %X "$dir/notes")
"$tool" -p "$dir/notes" >/dev/null
check "-p keeps the access time" "$before" "$(stat -c %X "$dir/notes")"

# Thread count does not change the output, over a tree that the walk lists
# ahead of itself: nested directories (more than the listings it holds
# ahead at -j 2), empty ones, more files than the results in flight, an
# unreadable directory, and with -L a link back up (a loop) and a link
# across to a directory the walk meets again later, which it then skips.
w="$dir/walked"
python3 - "$w" "$dir/a.png" "$dir/b.gif" "$dir/notes" <<'PY'
import os, shutil, sys
root, samples = sys.argv[1], sys.argv[2:]
for d in range(40):
    for sub in ("", "/e", "/e/f"):
        os.makedirs(f"{root}/d{d:02}{sub}", exist_ok=True)
        for i in range(8):
            shutil.copy(samples[(d + i) % 3], f"{root}/d{d:02}{sub}/f{i}")
for i in range(300):
    shutil.copy(samples[i % 3], f"{root}/d05/e/many{i:03}")
os.makedirs(f"{root}/empty/none")
os.makedirs(f"{root}/d07/e/empty")
os.symlink("..", f"{root}/d03/e/up")
os.symlink("../d30", f"{root}/d02/across")
os.makedirs(f"{root}/locked/inside")
shutil.copy(samples[0], f"{root}/locked/f")
os.chmod(f"{root}/locked", 0)
PY
walk_all() {  # walk_all OPTIONS...: one digest per thread count, and the -j 1 output kept
  timeout 60 "${as_user[@]}" "$tool" -r "$@" -j 1 "$w" >"$dir/walk1" 2>&1
  md5sum < "$dir/walk1"
  for jobs in 2 8; do timeout 60 "${as_user[@]}" "$tool" -r "$@" -j "$jobs" "$w" 2>&1 | md5sum; done
}
for links in -h -L; do
  digests=$(walk_all "$links")
  check "-j 1, 2 and 8 give the same walk ($links)" 1 "$(echo "$digests" | sort -u | wc -l)"
  check "walk lines ($links)" "$(cat "$dir/walk1" | wc -l)" "$(grep -c "^$w/" "$dir/walk1")"
done
# With -L: the loop ends where it begins, the link across is walked, and the
# directory it leads to is skipped where it stands.
check "-L: no line below the loop" 0 "$(grep -c "^$w/d03/e/up/" "$dir/walk1")"
check "-L: the link across walked" 24 "$(grep -c "^$w/d02/across/" "$dir/walk1")"
check "-L: its target skipped" 0 "$(grep -c "^$w/d30/" "$dir/walk1")"
check "-L: every other file once" $((40 * 24 - 24 + 24 + 300)) "$(grep -c "/f[0-7]: \|/many[0-9]*: " "$dir/walk1")"
if [ ${#as_user[@]} -gt 0 ] || [ "$(id -u)" -ne 0 ]; then
  check "unreadable directory in the walk" 1 "$(grep -c "^$w/locked: cannot open .*(Permission denied)$" "$dir/walk1")"
fi
chmod 755 "$w/locked"
# A directory of more entries than one read of it returns: every entry once,
# in order, at any thread count.
big="$dir/big"
python3 -c "
import sys
for i in range(2000): open(f'{sys.argv[1]}/entry-{(i * 7919) % 2000:04}-' + 'x' * 40, 'w').close()
" "$(mkdir "$big" && echo "$big")"
expected="$(ls -A "$big" | LC_ALL=C sort | sed "s|^|$big/|")"
for jobs in 1 8; do
  check "a directory read in many blocks, -j $jobs" "$expected" "$("$tool" -r -j "$jobs" "$big" | sed 's/: .*//')"
done

# -z names what compressed data holds, in the line, as its MIME type and in
# JSON.
mkdir "$dir/packed"; cp "$dir/notes" "$dir/packed/"
tar -cf "$dir/packed.tar" -C "$dir/packed" notes && gzip -k "$dir/packed.tar"
check "-z" "$(name_of 1815): $(name_of 1807)" "$("$tool" -bz "$dir/packed.tar.gz")"
check "-z without it" "$(name_of 1815)" "$("$tool" -b "$dir/packed.tar.gz")"
check "-z --mime-type" "application/x-tar" "$("$tool" -bz --mime-type "$dir/packed.tar.gz")"
"$tool" -z --json "$dir/packed.tar.gz" | grep -q '"id":1815,.*"inner":{"id":1807,'
check "-z JSON" 0 $?

# --explain, --all and -k name what answered by its stable key.
check "explain" "$dir/a.png: $png (builtin:195)" "$("$tool" --explain "$dir/a.png")"
check "all: first line is the identification" "$dir/a.png: $png (builtin:195)" \
  "$("$tool" --all "$dir/a.png" | head -n 1)"
check "-k on one answer" "$png" "$("$tool" -bk "$dir/a.png")"
printf '<?xml version="1.0"?>\n<html><body>x</body></html>\n' > "$dir/page.xml"
check "-k: the other answers as file(1) joins them" "$(name_of 1150)\\012- $(name_of 1101)" \
  "$("$tool" -bk "$dir/page.xml")"
"$tool" -k --json "$dir/page.xml" | grep -q '"candidates":\[{"id":1150,[^]]*},{"id":1101,'
check "-k: candidates in JSON" 0 $?

# The built-in records: as many lines as the version says, and the table's
# bytes ending with the table's end marker.
records=$("$tool" --version | sed -n 's/^built-in table: \([0-9]*\) records$/\1/p')
check "list-records lines" "$records" "$("$tool" --list-records | wc -l)"
"$tool" --list-records | head -n 1 | grep -q '^1: '; check "list-records numbering" 0 $?
check "dump-table end" "ffe1" "$("$tool" --dump-table | tail -c 2 | od -An -tx1 | tr -d ' \n')"
"$tool" --list | grep -q "^1574	[^	]*	$png	image/png$"; check "list" 0 $?

# Records files: loaded ones answer first with the extended answers; a fault
# is refused whole with where it lies, status 2; --dump-records shows them.
printf 'format 6401 name="Acme drawing" mime="application/x-acme" label="acme"\nrecord rewind · "ACME" ⇒ 6401\n' > "$dir/acme.records"
printf 'ACME drawing data' > "$dir/drawing"
check "records answer" "Acme drawing" "$("$tool" -b --records "$dir/acme.records" "$dir/drawing")"
check "records label" '"label":"acme"' "$("$tool" --json --records="$dir/acme.records" "$dir/drawing" | grep -o '"label":"acme"')"
check "records not built-in" "$("$tool" -b --builtin-only "$dir/drawing")" \
  "$("$tool" -b --builtin-only --records "$dir/acme.records" "$dir/drawing")"
printf 'format 6402 name="Bad" mime="application/x-bad"\nrecord rewind · "AB" ⇒ 1999\n' > "$dir/bad.records"
"$tool" --records "$dir/bad.records" "$dir/drawing" >"$dir/out" 2>"$dir/err"; status=$?
check "records fault status" 2 "$status"
check "records fault place" "zovfi: $dir/bad.records:2:" "$(grep -o "^zovfi: $dir/bad.records:2:" "$dir/err")"
check "records fault output" "" "$(cat "$dir/out")"
"$tool" --dump-records --records "$dir/acme.records" | grep -q '^record rewind · "ACME" ⇒ 6401$'
check "dump-records" 0 $?

# The container modules: each loaded by a run that needs it, with its own
# libraries and no others; where one is missing, the files that need it keep
# their first answer, and one warning for each module says so.
fx="$(dirname "$0")/fixtures/containers"
container_libs() {  # the container libraries and modules a run loads
  LD_DEBUG=libs "$@" 2>&1 >/dev/null |
    grep -oE '(lib(gsf-1|zip|xml2|archive|z|lzma|zstd|lz4|bz2)|zovfi_[a-z]+)\.so' | sort -u | tr '\n' ' '
}
check "no container library for text" "" "$(container_libs "$tool" "$dir/notes")"
check "no container library for gzip without -z" "" "$(container_libs "$tool" "$fx/files.tar.gz")"
check "a ZIP package: libzip and its module alone" "libzip.so zovfi_zip.so " \
  "$(container_libs "$tool" "$fx/doc.docx" | grep -oE '[a-z_0-9-]+\.so ' | grep -E 'gsf|zip|xml|archive|zovfi' | tr -d '\n')"
check "an XML document: libxml2 and its module alone" "libxml2.so zovfi_xml.so " \
  "$(container_libs "$tool" "$fx/feed.atom" | grep -oE '[a-z_0-9-]+\.so ' | grep -E 'gsf|zip|xml|archive|zovfi' | tr -d '\n')"
check "a compound document: libgsf (with its libxml2) and its module alone" \
  "libgsf-1.so libxml2.so zovfi_compound.so " \
  "$(container_libs "$tool" "$fx/word97.doc" | grep -oE '[a-z_0-9-]+\.so ' | grep -E 'gsf|zip|xml|archive|zovfi' | tr -d '\n')"
# A long list loads no module it does not need, one file at a time or many.
for i in $(seq 3000); do echo "$dir/notes"; done >"$dir/long-list"
check "a long list of text loads no module" "" "$(container_libs "$tool" -j 1 --files-from "$dir/long-list")"
check "a long list of text loads no module, -j 4" "" "$(container_libs "$tool" -j 4 --files-from "$dir/long-list")"
check "a list of one loads nothing" "" "$(echo "$dir/notes" | container_libs "$tool" --files-from -)"
mkdir "$dir/no-module"
first="$("$tool" -b --builtin-only "$fx/doc.docx" "$fx/feed.atom" "$fx/files.tar.gz" "$dir/a.png")"
ZOVFI_MODULE_DIR="$dir/no-module" "$tool" -b -z "$fx/doc.docx" "$fx/feed.atom" "$fx/files.tar.gz" \
  "$dir/a.png" "$fx/word97.doc" >"$dir/out" 2>"$dir/err"; status=$?
check "no module: status" 0 "$status"
check "no module: first answers" "$first" "$(head -n 4 "$dir/out")"
check "no module: one warning for each" "zovfi_compound.so zovfi_decompress.so zovfi_xml.so zovfi_zip.so " \
  "$(grep -oE '^zovfi: warning: cannot load zovfi_[a-z]+\.so' "$dir/err" | grep -oE 'zovfi_[a-z]+\.so' | sort | tr '\n' ' ')"
check "no module: nothing else on stderr" 4 "$(wc -l < "$dir/err")"

# The tool uses the library's public headers only.
src="$(dirname "$0")/../cli"
check "public headers only" "" "$(grep -h '#include "' "$src"/*.cpp "$src"/*.h | grep -v '"cli/' | grep -v '"zov')"

[ "$fails" -eq 0 ] && echo "all passed"
exit "$fails"
