#!/bin/sh
# impose-run with a pipe among its inputs: the page images refuse it, and the
# bench's own reference pass must not open it again (it would wait forever).
# usage: refused_input_test.sh IMPOSE_RUN IMPOSE_FIXTURES
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$2" "$dir/in" >/dev/null
mkfifo "$dir/pipe.pdf"
status=0
timeout 120 "$1" --render-only --helpers 2 --out "$dir/out" "$dir/pipe.pdf" "$dir/in/a4.pdf" \
  >"$dir/log" 2>&1 || status=$?
cat "$dir/log"
# 1: the refused pipe is an error line; 124: the time ran out.
[ "$status" -eq 1 ] || { echo "impose-run ended with $status"; exit 1; }
grep -q "pipe.pdf: not a regular file" "$dir/log"
grep -q '"pages": 3,' "$dir/log"
