#!/usr/bin/env bash
# The tool beside file(1) where the two mean the same: for each case the same
# options on the same small fixture must print the same bytes (file(1) with
# -N, as the tool never pads), and give the same exit status.
# Usage: cli_file_compat.sh PATH-TO-zovfi [PATH-TO-file]
set -u
tool="$(realpath "$1")"
file="${2:-/usr/bin/file}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
# Magic of file(1)'s own, so that a local magic file changes nothing here.
export MAGIC=/usr/share/misc/magic

printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\x08\x06\0\0\0\x1f\x15\xc4\x89' > img.png
printf 'GIF89a\1\0\1\0\0\0\0;' > img.gif
printf '%%PDF-1.4\n%%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%%%EOF\n' > doc.pdf
printf 'just a line of words\nand another one\n' > words
printf 'caf\xc3\xa9 au lait, tr\xc3\xa8s bien, \xc3\xa0 la fa\xc3\xa7on\n' > utf8-words
printf 'caf\xe9 au lait, tr\xe8s bien, \xe0 la fa\xe7on\n' > latin1-words
: > empty
mkdir folder
mkfifo pipe
ln -s words link
ln -s nowhere dangling
python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind("sock")'

fails=0 cases=0
# same [--output|--status] [--stdin FILE] ARGS...: both tools with ARGS (and
# FILE on standard input) print the same bytes and exit alike (or only the
# one named).
same() {
  cases=$((cases + 1))
  local what=both input=/dev/null
  case "$1" in --output|--status) what=${1#--}; shift ;; esac
  [ "$1" = --stdin ] && { input=$2; shift 2; }
  local ours theirs ours_status theirs_status
  ours=$("$tool" "$@" <"$input" 2>/dev/null | od -c); ours_status=${PIPESTATUS[0]}
  theirs=$("$file" -N "$@" <"$input" 2>/dev/null | od -c); theirs_status=${PIPESTATUS[0]}
  [ "$what" = status ] && ours=$theirs
  [ "$what" = output ] && ours_status=$theirs_status
  if [ "$ours" != "$theirs" ] || [ "$ours_status" != "$theirs_status" ]; then
    echo "FAIL: $*"
    echo "  zovfi ($ours_status): $("$tool" "$@" <"$input" 2>&1 | tr '\0' '@')"
    echo "  file  ($theirs_status): $("$file" -N "$@" <"$input" 2>&1 | tr '\0' '@')"
    fails=$((fails + 1))
  fi
}

# MIME types of contents, and of what is named without being opened.
for f in img.png img.gif doc.pdf words empty folder pipe link dangling sock /dev/null; do
  same -b --mime-type "$f"
done
same -bL --mime-type link
same -bs /dev/null
same -b --mime-type -s /dev/null
same -h link
same -b --mime-type -L link
# The words for special files, with and without the path.
for f in empty folder pipe link dangling sock /dev/null; do
  same "$f"
  same -b "$f"
done
# A test left out.
same -b --mime-type -e text words
same -b --mime-type --exclude=ascii words
# Extensions.
same -b --extension img.gif
same -b --extension doc.pdf
# MIME with charset, and charset alone, for text.
same -bi words
same -bi utf8-words
same -bi latin1-words
same -b --mime-encoding latin1-words
same --mime words
same -b --mime-encoding words
# Separators: -F, -0, both, bundled with -b ignoring them.
same -F '|' folder
same --separator=' =>' pipe
same -0 folder
same -0 -F '#' link
same -0b folder
# Standard input.
same --stdin words -b --mime-type -
same -b -
same -b --mime-type -
# Errors: file(1)'s line for a path that cannot be opened (file(1) exits 0
# after one; the tool exits 1, as it documents); the status of -E.
same --output missing
same --output -b missing
same --output -F '|' folder missing
same --status -E missing
# Names with bytes a terminal must not see raw: both escape them, differently,
# so only the count of lines is compared.
cases=$((cases + 1))
mkdir odd; : > "odd/$(printf 'a\nb')"
if [ "$("$tool" odd/* | wc -l)" != "$("$file" odd/* | wc -l)" ]; then
  echo "FAIL: a name with a line break"; fails=$((fails + 1))
fi

echo "$((cases - fails)) passed, $fails failed"
[ "$fails" -eq 0 ]
