#!/usr/bin/env bash
# Builds the tests and the tool with ThreadSanitizer in build-tsan and runs
# the tests that identify on several threads at once, then the tool's walk
# and list on eight threads. Fails on any report, or where eight threads
# answer otherwise than one.
#   ./scripts/tsan.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build-tsan"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -DZOVFI_WERROR=ON -DZOVFI_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs" --target zovfi_tests zovfi_cli >/dev/null
# glib's slice allocator hands memory between threads in code the sanitizer
# does not see; plain malloc it does.
export G_SLICE=always-malloc
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp"
"$build/tests/zovfi_tests" --gtest_filter='Threads*:Reentrancy*:RefineFixtures.Threads*:XmlVocabulary.Readers*' \
  --gtest_brief=1

# The tool: a walk with links followed, and a list, over the test fixtures.
# Status 1 is a path that could not be read; a report ends the run otherwise.
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
find "$root/tests" -type f > "$out/list"
for run in "-r -L $root/tests" "--files-from $out/list"; do
  for n in 1 8; do
    # shellcheck disable=SC2086
    "$build/zovfi" -j "$n" $run >"$out/$n" || [ $? -eq 1 ]
  done
  cmp -s "$out/1" "$out/8" || { echo "tsan: -j 8 answers otherwise than -j 1: $run" >&2; exit 1; }
done
echo "tsan: the tool's walk and list at -j 8 agree with -j 1"
