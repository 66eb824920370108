#!/usr/bin/env bash
# The identification library keeps no mutable static state: none of its
# objects has a writable data, zero-filled or thread-local section with
# anything in it (constant tables live in .rodata and .data.rel.ro).
set -u
found=0
for o in "$@"; do
  while read -r section bytes _; do
    case "$section" in
      .data.rel.ro*) ;;
      .data*|.bss*|.tdata*|.tbss*)
        if [ "$bytes" != 0 ]; then echo "$o: $section holds $bytes bytes"; found=1; fi ;;
    esac
  done < <(size -A "$o" | tail -n +3)
done
exit "$found"
