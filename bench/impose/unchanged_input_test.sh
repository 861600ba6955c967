#!/bin/sh
# impose-run hands the run what each file's page images were made from, as
# the form does: inputs unchanged since then are not made again at Start,
# so run_ms is the run's own.
# usage: unchanged_input_test.sh IMPOSE_RUN IMPOSE_FIXTURES
set -eu
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$2" "$dir/in" >/dev/null
status=0
"$1" --helpers -1 --out "$dir/out" "$dir/in/a4.pdf" "$dir/in/a5.pdf" >"$dir/log" 2>&1 || status=$?
cat "$dir/log"
[ "$status" -eq 0 ] || { echo "impose-run ended with $status"; exit 1; }
grep -q '"pages": 6,' "$dir/log"
grep -q '"outputs": 2,' "$dir/log"
grep -q '"remade": 0,' "$dir/log"
