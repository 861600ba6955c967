#!/bin/sh
# scripts/format in a small git tree of its own: a formatted file passes the
# check, a file that differs fails it by name, and a .clang-format that
# clang-format cannot read, or a tree git cannot list, fails both modes
# instead of passing.
set -eu
scripts=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
mkdir -p "$tree/scripts"
cp "$scripts/format" "$tree/scripts/format"
# The packages are installed already; the test fetches nothing.
printf '#!/bin/sh\n' >"$tree/scripts/setup"
chmod +x "$tree/scripts/setup"
cd "$tree"
git init -q .

fail() {
  echo "FAIL: $*" >&2
  echo "--- stdout" >&2
  cat "$work/out" >&2
  echo "--- stderr" >&2
  cat "$work/err" >&2
  exit 1
}
# Runs scripts/format with the arguments; leaves its exit status in $status.
format() {
  status=0
  scripts/format "$@" >"$work/out" 2>"$work/err" || status=$?
}

printf 'BasedOnStyle: Google\n' >.clang-format
printf 'int a;\n' >good.cpp
git add .clang-format good.cpp
format --check
[ "$status" -eq 0 ] || fail "a formatted tree fails the check (exit $status)"

printf 'int  b;\n' >bad.cpp
git add bad.cpp
format --check
[ "$status" -eq 1 ] || fail "a file that differs gives exit $status, not 1"
[ "$(cat "$work/out")" = "bad.cpp" ] || fail "the check does not name only bad.cpp"

printf 'BasedOnStyle: Nope\n' >.clang-format
for mode in --check ""; do
  # shellcheck disable=SC2086
  format $mode
  [ "$status" -eq 2 ] || fail "format $mode with an unreadable .clang-format gives exit $status"
  grep -q '^format: clang-format-14 failed' "$work/err" || fail "format $mode gives no reason"
  grep -q 'Unknown value for BasedOnStyle: Nope' "$work/err" ||
    fail "format $mode does not pass on clang-format's error"
done
[ "$(cat bad.cpp)" = "int  b;" ] || fail "a failed run changed bad.cpp"

# The same tree outside a git checkout (an unpacked archive): nothing can be
# listed, which is no pass.
printf 'BasedOnStyle: Google\n' >.clang-format
mkdir "$work/plain"
cp -R scripts .clang-format bad.cpp "$work/plain/"
cd "$work/plain"
for mode in --check ""; do
  # shellcheck disable=SC2086
  GIT_CEILING_DIRECTORIES="$work" format $mode
  [ "$status" -eq 2 ] || fail "format $mode outside a git checkout gives exit $status"
  grep -q '^format: cannot list the sources with git ls-files' "$work/err" ||
    fail "format $mode outside a git checkout gives no reason"
done
[ "$(cat bad.cpp)" = "int  b;" ] || fail "a run outside a git checkout changed bad.cpp"
echo "scripts/format: all cases pass"
