#!/usr/bin/env bash
# Help, version, bad options, a failing script line, and the store moved aside when it is not ours.
source "$(dirname "$0")/lib.sh"
"$KESTREL" --help | grep -q -- "--headless" || fail "--help does not explain --headless"
"$KESTREL" --version | grep -q "kestrel" || fail "--version"
set +e
"$KESTREL" --bogus 2>"$WORK/err"; status=$?
set -e
expect_eq "unknown option status" "$status" "2"
grep -q "unknown option" "$WORK/err" || fail "no message for an unknown option"

printf 'frames 2\nfrobnicate now\nframes 1\n' > "$WORK/bad.txt"
set +e
run "$WORK/data" "$WORK/bad.txt" 2>"$WORK/err" >/dev/null; status=$?
set -e
expect_eq "bad line status" "$status" "3"
grep -q "line 2" "$WORK/err" || fail "the failing line is not named"

printf 'until state Win 1\n' > "$WORK/timeout.txt"
set +e
run "$WORK/data" "$WORK/timeout.txt" 2>"$WORK/err" >/dev/null; status=$?
set -e
expect_eq "until time-out status" "$status" "3"

mkdir -p "$WORK/broken"
head -c 4096 /dev/urandom > "$WORK/broken/prefs.sqlite"
printf 'pref set CurrentLevel int 4\ndump\n' > "$WORK/pref.txt"
out=$(run "$WORK/broken" "$WORK/pref.txt" 2>"$WORK/err")
ls "$WORK/broken" | grep -q '^prefs.sqlite.corrupt-' || fail "the damaged store was not moved aside"
grep -qi "moved" "$WORK/err" || fail "no message says where the store went"
expect_eq "fresh store works" "$(field 1 'd["prefs"]["CurrentLevel"]' <<<"$out")" "4"
echo "command line ok"
