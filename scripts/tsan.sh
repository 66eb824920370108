#!/usr/bin/env bash
# Builds the tests with ThreadSanitizer in build-tsan and runs the ones that
# identify on several threads at once. Fails on any report.
#   ./scripts/tsan.sh
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
build="$root/build-tsan"
jobs="$(nproc)"
cmake -S "$root" -B "$build" -DZOVFI_WERROR=ON -DZOVFI_TSAN=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j "$jobs" --target zovfi_tests zovfi_lazy_tests zovfi_containers >/dev/null
# glib's slice allocator hands memory between threads in code the sanitizer
# does not see; plain malloc it does.
G_SLICE=always-malloc \
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
  "$build/tests/zovfi_tests" --gtest_filter='Threads*:Reentrancy*:RefineFixtures.Threads*:XmlVocabulary.Readers*' \
  --gtest_brief=1
# The library as the tool links it: threads that need the containers module at
# once load it once.
G_SLICE=always-malloc ZOVFI_MODULE_DIR="$build/zovfi-modules" \
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$root/tests/tsan.supp" \
  "$build/tests/zovfi_lazy_tests" --gtest_filter='LazyLoading.*:RefineFixtures.Threads*' --gtest_brief=1
