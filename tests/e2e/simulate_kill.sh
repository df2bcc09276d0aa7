#!/usr/bin/env bash
# A simulation killed without warning at random moments resumes when started again: the same
# simulation id, stored progress that only moves forward and stays within its settings, and in the
# end a completed simulation whose last process delivered every report it made.
source "$(dirname "$0")/lib.sh"

server="" sim=""
trap '[ -n "$sim" ] && kill -9 "$sim" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT
start_results_server server --db "$WORK/results.sqlite"
server=$RESULTS_PID

DATA="$WORK/data"
SIMULATE=(--headless --seed 5 --data-dir "$DATA" --simulate --max-level 20 --max-test-run 2 --sim-server "$URL")
printf 'dump\n' >"$WORK/dump.txt"
# progress: prints "running id testRun level" from the store, as the next start will find it.
progress() {
  run "$DATA" "$WORK/dump.txt" 2>/dev/null | field 1 \
    '"%s %s %s %s" % (d["prefs"].get("isSimulationRunning", 0), d["prefs"].get("TestRunId", "-"), d["prefs"].get("TestRun", 1), d["prefs"].get("CurrentLevel", 1))'
}

id="" last=0 kills=0
for attempt in $(seq 12); do
  "$KESTREL" "${SIMULATE[@]}" >"$WORK/run.out" 2>"$WORK/run.err" &
  sim=$!
  sleep "0.$(( RANDOM % 30 + 10 ))"
  if ! kill -0 "$sim" 2>/dev/null; then
    wait "$sim" || fail "a simulation process failed: $(tail -3 "$WORK/run.err")"
    sim=""
    break   # finished before the kill came
  fi
  disown "$sim"   # no "Killed" notice from the shell
  kill -9 "$sim"
  for _ in $(seq 200); do kill -0 "$sim" 2>/dev/null || break; sleep 0.01; done
  sim=""
  kills=$((kills + 1))
  read -r running storedId testRun level <<<"$(progress)"
  [ "$running" = 1 ] || continue   # killed before the simulation was first stored
  [ -z "$id" ] && id=$storedId
  expect_eq "simulation id after kill $kills" "$storedId" "$id"
  [ "$testRun" -ge 1 ] && [ "$testRun" -le 2 ] || fail "test run $testRun outside 1..2 after kill $kills"
  [ "$level" -ge 1 ] && [ "$level" -le 20 ] || fail "level $level outside 1..20 after kill $kills"
  now=$((testRun * 100 + level))
  [ "$now" -ge "$last" ] || fail "progress went back from $last to $now after kill $kills"
  last=$now
  [ "$kills" -ge 5 ] && break
done
[ "$kills" -ge 3 ] || fail "only $kills kills landed; the simulation ended too early to test"

# The last start runs to the end.
rc=0
"$KESTREL" "${SIMULATE[@]}" >"$WORK/last.out" 2>"$WORK/last.err" || rc=$?
expect_eq "final exit status" "$rc" 0
read -r running storedId testRun level <<<"$(progress)"
expect_eq "stopped" "$running" 0
[ -z "$id" ] || expect_eq "simulation id at the end" "$storedId" "$id"
expect_eq "test run after the last" "$testRun" 3
csv=$(curl -s "${URL}runs.csv")
others=$(tail -n +2 <<<"$csv" | cut -d, -f1 | sort -u | grep -vx "$storedId" || true)
expect_eq "records of other simulations" "$others" ""
while read -r line; do
  r=$(sed 's/.* R=\([0-9]*\) L=\([0-9]*\) .*/\1,\2/' <<<"$line")
  grep -q "^$storedId,$r," <<<"$csv" || fail "the report of '$line' was not delivered before exit"
done < <(grep '^w ' "$WORK/last.out")
grep -q "^$storedId,2,20," <<<"$csv" || fail "no record of the last level"
echo "simulate kill ok ($kills kills)"
