#!/usr/bin/env bash
# Builds the tests and the tool with ThreadSanitizer in build-tsan and runs
# the tests that identify on several threads at once, then the tool's walks
# and list on two and eight threads. Fails on any report, or where they
# answer otherwise than one thread.
#   ./scripts/tsan.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build-tsan"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -DZOVFI_WERROR=ON -DZOVFI_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs" --target zovfi_tests zovfi_lazy_tests zovfi_modules zovfi_cli >/dev/null
# glib's slice allocator hands memory between threads in code the sanitizer
# does not see; plain malloc it does.
export G_SLICE=always-malloc
# The longest history, so that the stack of an earlier access, which a
# suppression may name, is kept.
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 history_size=7 suppressions=$root/tests/tsan.supp"
# Without address randomisation: the sanitizer's fixed shadow ranges then
# never meet a mapping placed at random, which fails its start now and then.
no_aslr=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_aslr=(setarch "$(uname -m)" -R); fi
tsan() { "${no_aslr[@]}" "$@"; }
tsan "$build/tests/zovfi_tests" --gtest_filter='Threads*:Reentrancy*:RefineFixtures.Threads*:XmlVocabulary.Readers*' \
  --gtest_brief=1
# The library as the tool links it: threads that need the containers module at
# once load it once.
export ZOVFI_MODULE_DIR="$build/zovfi-modules"
tsan "$build/tests/zovfi_lazy_tests" --gtest_filter='LazyLoading.*:RefineFixtures.Threads*' --gtest_brief=1

# The tool: a walk with links followed, and a list, over the test fixtures.
# Status 1 is a path that could not be read; a report ends the run otherwise.
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
find "$root/tests" -type f > "$out/list"
# A tree wider than the listings held ahead at -j 2, whose listings are then
# made as the walk goes.
for d in $(seq 1 40); do mkdir -p "$out/tree" && cp -r "$root/tests/fixtures/names" "$out/tree/d$d"; done
for run in "-r -L $root/tests" "--files-from $out/list" "-r $out/tree"; do
  for n in 1 2 8; do
    # shellcheck disable=SC2086
    tsan "$build/zovfi" -j "$n" $run >"$out/$n" || [ $? -eq 1 ]
  done
  for n in 2 8; do
    cmp -s "$out/1" "$out/$n" || { echo "tsan: -j $n answers otherwise than -j 1: $run" >&2; exit 1; }
  done
done
echo "tsan: the tool's walks and list at -j 2 and 8 agree with -j 1"
