#!/usr/bin/env bash
# Help, version, bad options, a failing script line, and the store moved aside when it is not ours.
source "$(dirname "$0")/lib.sh"
grep -q -- "--headless" <<<"$("$KESTREL" --help)" || fail "--help does not explain --headless"
# (each help text is read whole first: grep -q closing the pipe early would fail the writer)
grep -q -- "--ad-network fill=F,load=S,watch=S" <<<"$("$KESTREL" --help)" || fail "--help does not explain --ad-network"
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

# Numbers out of their range or not finite fail their line; nothing is run or stored in their place.
for line in 'frames 4294967306' 'frames -1' 'pref set PlayerCoins float 1e40' 'pref set PlayerCoins float nan' \
    'pref set PlayerCoins float inf' 'pointer down 1e39 10' 'until state Win -1' 'wait 1e999'; do
  printf '%s\ndump\n' "$line" > "$WORK/number.txt"
  set +e
  out=$(run "$WORK/data" "$WORK/number.txt" 2>"$WORK/err"); status=$?
  set -e
  expect_eq "status of '$line'" "$status" "3"
  [ -z "$out" ] || fail "'$line' did not stop the script"
done

# A script that cannot be read is an error, not an empty script.
mkdir -p "$WORK/folder.txt"
set +e
run "$WORK/data" "$WORK/folder.txt" 2>"$WORK/err" >/dev/null; status=$?
set -e
expect_eq "folder as script status" "$status" "3"
grep -q "folder" "$WORK/err" || fail "no message says the script is a folder"

mkdir -p "$WORK/broken"
head -c 4096 /dev/urandom > "$WORK/broken/prefs.sqlite"
printf 'pref set CurrentLevel int 4\ndump\n' > "$WORK/pref.txt"
out=$(run "$WORK/broken" "$WORK/pref.txt" 2>"$WORK/err")
ls "$WORK/broken" | grep -q '^prefs.sqlite.corrupt-' || fail "the damaged store was not moved aside"
grep -qi "moved" "$WORK/err" || fail "no message says where the store went"
expect_eq "fresh store works" "$(field 1 'd["prefs"]["CurrentLevel"]' <<<"$out")" "4"
# A stored text with a byte that is not UTF-8 (as a hand edit or an old version may leave) neither
# stops the dump nor makes it invalid JSON: the byte comes out as U+FFFD, the rest as stored.
printf 'pref set Nickname string ab\xffcd\ndump\nquit\n' > "$WORK/bad-text.txt"
run "$WORK/bad-text" "$WORK/bad-text.txt" >/dev/null 2>&1 || fail "storing a text that is not UTF-8 failed"
printf 'dump\nquit\n' > "$WORK/dump-only.txt"
for attempt in 1 2; do
  rc=0
  out=$(run "$WORK/bad-text" "$WORK/dump-only.txt" 2>"$WORK/err") || rc=$?
  expect_eq "dump $attempt of a store with a text that is not UTF-8: status" "$rc" 0
  expect_eq "the text in dump $attempt" "$(field 1 'd["prefs"]["Nickname"] == "ab\ufffdcd"' <<<"$out")" "True"
done
echo "command line ok"
