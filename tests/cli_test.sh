#!/usr/bin/env bash
# End-to-end tests of the command-line tool. Usage: cli_test.sh PATH-TO-zovfi
set -u
tool="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fails=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then
    echo "FAIL: $1"; echo "  expected: $2"; echo "  actual:   $3"; fails=$((fails + 1))
  fi
}

printf '\x89PNG\r\n\x1a\n0000' > "$dir/a.png"
printf 'GIF89a......' > "$dir/b.gif"
printf 'hello world, this is text\n' > "$dir/notes"

# Plain output, --id, --mime, -b, and the exit status.
check "plain" "$dir/a.png: PNG image" "$("$tool" "$dir/a.png")"
check "id" "$dir/a.png: 1574 PNG image" "$("$tool" --id "$dir/a.png")"
check "mime brief" "image/png" "$("$tool" --mime -b "$dir/a.png")"
check "text by default" "Plain text" "$("$tool" -b "$dir/notes")"
check "no text" "Unknown format" "$("$tool" -b --no-text "$dir/notes")"
"$tool" "$dir/a.png" >/dev/null; check "status ok" 0 $?
"$tool" "$dir/missing" "$dir/a.png" >"$dir/out" 2>"$dir/err"; check "status missing" 1 $?
check "missing still identifies the rest" "$dir/a.png: PNG image" "$(tail -n 1 "$dir/out")"
grep -q "No such file or directory" "$dir/err"; check "reason on stderr" 0 $?
"$tool" --bogus >/dev/null 2>&1; check "status bad usage" 2 $?
check "directory without -r" "$dir: directory" "$("$tool" "$dir")"
check "stdin" "-: PNG image" "$("$tool" - < "$dir/a.png")"

# A tree with odd names, a FIFO and a link, as JSON: one valid object per path.
mkdir -p "$dir/tree/sub"
cp "$dir/a.png" "$dir/tree/sub/z.png"
cp "$dir/b.gif" "$dir/tree/$(printf 'bad\xffname')"
cp "$dir/b.gif" "$dir/tree/$(printf 'new\nline')"
mkfifo "$dir/tree/fifo"
ln -s sub "$dir/tree/link"
timeout 20 "$tool" -r --json "$dir/tree" >"$dir/json" 2>/dev/null; status=$?
check "json status with a FIFO" 1 "$status"
check "json lines" 5 "$(wc -l < "$dir/json")"
python3 - "$dir/json" <<'PY'
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
objs = [json.loads(l) for l in lines]
paths = [o["path"] for o in objs]
assert paths == sorted(paths, key=lambda p: p.encode("utf-8", "surrogateescape")), paths
assert any(p.endswith("bad\udcffname") for p in paths), paths
assert any(p.endswith("new\nline") for p in paths), paths
fifo = [o for o in objs if o["path"].endswith("fifo")][0]
assert "error" in fifo, fifo
link = [o for o in objs if o["path"].endswith("link")][0]
assert link["name"].startswith("symbolic link"), link
png = [o for o in objs if o["path"].endswith("z.png")][0]
assert png["id"] == 1574 and png["mime"] == "image/png", png
PY
check "json content" 0 $?
plain_lines=$("$tool" -r "$dir/tree" 2>/dev/null | wc -l)
check "plain lines never break" 5 "$plain_lines"

# An unreadable file: reported with its reason, the rest still identified.
printf 'secret' > "$dir/tree/locked"
chmod 000 "$dir/tree/locked"
as_user=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  chmod 755 "$dir"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_user[@]} -gt 0 ]; then
  "${as_user[@]}" "$tool" -r --json "$dir/tree" >"$dir/json2" 2>/dev/null
  check "json status with an unreadable file" 1 $?
  grep -q '"path":"[^"]*locked","error":"Permission denied"' "$dir/json2"
  check "unreadable file's reason" 0 $?
  check "json lines with the unreadable file" 6 "$(wc -l < "$dir/json2")"
fi
rm -f "$dir/tree/locked"

# Thread count does not change the output.
for i in $(seq 1 300); do
  case $((i % 3)) in 0) cp "$dir/a.png" "$dir/tree/sub/f$i";; 1) cp "$dir/b.gif" "$dir/tree/sub/f$i";;
  *) cp "$dir/notes" "$dir/tree/sub/f$i";; esac
done
# With -j 2 the 300 files are more than the results the tool keeps in flight.
one=$("$tool" -r -j 1 "$dir/tree" 2>&1 | md5sum)
two=$(timeout 60 "$tool" -r -j 2 "$dir/tree" 2>&1 | md5sum)
eight=$(timeout 60 "$tool" -r -j 8 "$dir/tree" 2>&1 | md5sum)
check "-j 1 equals -j 2" "$one" "$two"
check "-j 1 equals -j 8" "$one" "$eight"

# Paths from a list, NUL-separated.
printf '%s\0%s\0' "$dir/a.png" "$dir/b.gif" | "$tool" -b --files-from - -0 >"$dir/list"
check "files-from -0" "PNG image
GIF image" "$(cat "$dir/list")"

# --explain and --all name the record.
"$tool" --explain "$dir/a.png" | grep -q "record 195"; check "explain" 0 $?
check "all: first line is the identification" "$dir/a.png: PNG image (record 195)" \
  "$("$tool" --all "$dir/a.png" | head -n 1)"
check "dump-table size" 6451 "$("$tool" --dump-table | wc -c)"
check "list-records lines" 333 "$("$tool" --list-records | wc -l)"
"$tool" --list | grep -q "^1574	PNG image	image/png$"; check "list" 0 $?

[ "$fails" -eq 0 ] && echo "all passed"
exit "$fails"
