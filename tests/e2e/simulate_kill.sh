#!/usr/bin/env bash
# A simulation killed without warning resumes when started again: the same simulation id, stored
# progress that only moves forward and stays within its settings, and in the end a completed
# simulation whose last process delivered every report it made. The kill moments come from the
# simulation's own result lines, so every kill lands while a level is in play, at a different point
# of the run each time; a kill that still arrives after the end is told apart by the store.
source "$(dirname "$0")/lib.sh"

server="" sim=""
trap '[ -n "$sim" ] && kill -9 "$sim" 2>/dev/null; [ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT
start_results_server server --db "$WORK/results.sqlite"
server=$RESULTS_PID

MAX_LEVEL=20 MAX_RUN=2
DATA="$WORK/data"
SIMULATE=(--headless --seed 5 --data-dir "$DATA" --simulate --max-level "$MAX_LEVEL" --max-test-run "$MAX_RUN"
  --sim-server "$URL")
printf 'dump\n' >"$WORK/dump.txt"
# progress: prints "running id testRun level" from the store, as the next start will find it.
progress() {
  run "$DATA" "$WORK/dump.txt" 2>/dev/null | field 1 \
    '"%s %s %s %s" % (d["prefs"].get("isSimulationRunning", 0), d["prefs"].get("TestRunId", "-"), d["prefs"].get("TestRun", 1), d["prefs"].get("CurrentLevel", 1))'
}
# lines FILE: how many result lines a simulation has printed so far.
lines() { grep -c '^w ' "$1" 2>/dev/null || true; }
# late FILE: true when the last result line is of the last few levels; no kill is aimed there, so
# the end of the simulation is reached by the last, unkilled start.
late() { tail -n 1 "$1" | grep -q "^w .* R=$MAX_RUN L=1[5-9] \|^w .* R=$MAX_RUN L=20 "; }

id="" last=0 kills=0 ended="" delivered=1
for attempt in $(seq 12); do
  "$KESTREL" "${SIMULATE[@]}" >"$WORK/run.out" 2>"$WORK/run.err" &
  sim=$!
  # Kill after 1 to 3 more result lines and a few milliseconds: somewhere inside the next level.
  want=$((RANDOM % 3 + 1)) exited=""
  for _ in $(seq 3000); do
    kill -0 "$sim" 2>/dev/null || { exited=1; break; }
    [ "$(lines "$WORK/run.out")" -ge "$want" ] && break
    sleep 0.01
  done
  if [ -n "$exited" ] || late "$WORK/run.out"; then
    # Ended by itself, or near the end: let it finish; the last start below checks the end.
    rc=0
    wait "$sim" || rc=$?
    sim=""
    cat "$WORK/run.out" >>"$WORK/all.out"
    expect_eq "exit status of an unkilled start" "$rc" 0
    ended=1
    break
  fi
  sleep "0.00$((RANDOM % 10))"
  kill -9 "$sim" 2>/dev/null || true
  rc=0
  { wait "$sim"; } 2>/dev/null || rc=$?
  sim=""
  cat "$WORK/run.out" >>"$WORK/all.out"
  kills=$((kills + 1))
  read -r running storedId testRun level <<<"$(progress)"
  [ -z "$id" ] && id=$storedId
  expect_eq "simulation id after kill $kills" "$storedId" "$id"
  if [ "$running" = 0 ]; then
    # Killed after the simulation had stored its end: nothing is left to resume, and the reports
    # that process had not sent yet are lost with it.
    delivered=""
    expect_eq "test run of a simulation that ended before the kill" "$testRun" $((MAX_RUN + 1))
    ended=1
    break
  fi
  [ "$rc" = 137 ] || fail "kill $kills: the process ended with status $rc, not by the kill"
  [ "$testRun" -ge 1 ] && [ "$testRun" -le "$MAX_RUN" ] || fail "test run $testRun outside 1..$MAX_RUN after kill $kills"
  [ "$level" -ge 1 ] && [ "$level" -le "$MAX_LEVEL" ] || fail "level $level outside 1..$MAX_LEVEL after kill $kills"
  now=$((testRun * 100 + level))
  [ "$now" -ge "$last" ] || fail "progress went back from $last to $now after kill $kills"
  last=$now
  [ "$kills" -ge 5 ] && break
done
[ "$kills" -ge 3 ] || fail "only $kills kills landed; the simulation ended too early to test"

# The last start runs to the end, unless the simulation has already ended.
out="$WORK/run.out"
if [ -z "$ended" ]; then
  rc=0
  "$KESTREL" "${SIMULATE[@]}" >"$WORK/last.out" 2>"$WORK/last.err" || rc=$?
  expect_eq "final exit status" "$rc" 0
  out="$WORK/last.out"
  cat "$WORK/last.out" >>"$WORK/all.out"
fi
# Every restart goes on after the time the store last held: no level lasts less than nothing, and
# the time since a run began never goes back, across all the kills.
python3 - "$WORK/all.out" <<'PY' || fail "a duration or an elapsed time went back after a restart"
import re, sys
last = {}
for line in open(sys.argv[1]):
    m = re.search(r" R=(\d+) L=(\d+) .* d=(\d+):(\d+):(\d+) .* Ld=(-?\d+)$", line.strip())
    assert m, line
    run, ld = m.group(1), int(m.group(6))
    d = int(m.group(3)) * 3600 + int(m.group(4)) * 60 + int(m.group(5))
    assert ld >= 0, line
    assert d >= last.get(run, 0), (last, line)
    last[run] = d
PY
read -r running storedId testRun level <<<"$(progress)"
expect_eq "stopped" "$running" 0
expect_eq "simulation id at the end" "$storedId" "$id"
expect_eq "test run after the last" "$testRun" $((MAX_RUN + 1))
csv=$(curl -s "${URL}runs.csv")
others=$(tail -n +2 <<<"$csv" | cut -d, -f1 | sort -u | grep -vx "$storedId" || true)
expect_eq "records of other simulations" "$others" ""
if [ -n "$delivered" ]; then
  # The process that ended the simulation exited by itself: it delivered every report it made.
  while read -r line; do
    r=$(sed 's/.* R=\([0-9]*\) L=\([0-9]*\) .*/\1,\2/' <<<"$line")
    grep -q "^$storedId,$r," <<<"$csv" || fail "the report of '$line' was not delivered before exit"
  done < <(grep '^w ' "$out")
  grep -q "^$storedId,$MAX_RUN,$MAX_LEVEL," <<<"$csv" || fail "no record of the last level"
fi
# The analytics file of all those starts and kills holds whole lines only: every one an event.
python3 - "$DATA/analytics.jsonl" <<'PY' || fail "the analytics file holds a broken line"
import json, sys
data = open(sys.argv[1], encoding="utf-8").read()
assert data.endswith("\n"), "the last line is cut"
lines = data.splitlines()
starts = 0
for n, line in enumerate(lines, 1):
    e = json.loads(line)
    assert set(e) == {"time", "event", "params"}, (n, line)
    starts += e["event"] == "ns_game_start_level"
assert starts > 0, "no level start recorded"
PY
echo "simulate kill ok ($kills kills)"
