#!/usr/bin/env bash
# The balance simulator from the command line against a running results server: two runs of three
# levels end by themselves with six records of 31 fields, parallel jobs each keep their own folder,
# the settings panel works by script, and bad simulator options are refused.
source "$(dirname "$0")/lib.sh"

server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT
start_results_server server --db "$WORK/results.sqlite"
server=$RESULTS_PID

# records ID: prints "testRun/level" of each stored record of that simulation, one a line, after
# checking that every record carries the 31 fields in order.
records() {
  curl -s "${URL}runs.csv" | python3 -c '
import csv, sys
names = ["TestRunId", "testRun", "level", "FriendHealth", "EnemyHealth", "trialNumber", "levelDuration",
         "UnlockedPlayers", "PlayerCoins", "PlayerUnit", "MaxLevel", "MaxTestRun", "FastForwardSpeed",
         "BuyAttackerChance", "BuyShooterChance", "MergeChance", "MoveChance", "NextRequireFactor",
         "NextPlayerFactor", "EnemyHealthMode", "NextLevelEnemyHealthFactor", "NextLevelEnemyHealthVariant",
         "EnemyHealthAdjustFactor", "LevelBonusChance", "levelBonusMultiply", "DefaultShooterHealth",
         "DefaultShooterAttack", "DefaultShooterCoin", "DefaultAttackerHealth", "DefaultAttackerAttack",
         "DefaultAttackerCoin"]
rows = list(csv.reader(sys.stdin))
assert rows[0][:31] == names, rows[0]
for r in rows[1:]:
    if r[0] == sys.argv[1]:
        assert all(v != "" for v in r[:31]), r
        print(r[1] + "/" + r[2])
' "$1"
}

# Two runs of three levels: the run ends by itself, prints six result lines, stores six records.
rc=0
"$KESTREL" --headless --seed 3 --data-dir "$WORK/sim" --simulate --max-level 3 --max-test-run 2 \
  --sim-server "$URL" >"$WORK/sim.out" 2>"$WORK/sim.err" || rc=$?
expect_eq "simulation exit status" "$rc" 0
expect_eq "result lines" "$(grep -c '^w Id=T[0-9]\{6\} R=[12] L=[123] ' "$WORK/sim.out")" 6
id=$(sed -n '1s/^w Id=\(T[0-9]*\) .*/\1/p' "$WORK/sim.out")
expect_eq "stored records" "$(records "$id" | tr '\n' ' ')" "1/1 1/2 1/3 2/1 2/2 2/3 "
curl -s "${URL}?run=$id" | grep -q "<h2>Simulation $id</h2>" || fail "the page does not show $id"
curl -s "${URL}?run=$id" | grep -q '<svg' || fail "the page has no chart for $id"
printf 'dump\n' >"$WORK/dump.txt"
after=$(run "$WORK/sim" "$WORK/dump.txt" 2>/dev/null)
expect_eq "stopped" "$(field 1 'd["prefs"]["isSimulationRunning"]' <<<"$after")" 0
expect_eq "test run after the last" "$(field 1 'd["prefs"]["TestRun"]' <<<"$after")" 3

# The same seed on a fresh store plays the same levels with the same durations and elapsed times
# (the clock starts on a whole second); only the estimated end, a date, may differ.
"$KESTREL" --headless --seed 3 --data-dir "$WORK/sim-again" --simulate --max-level 3 --max-test-run 2 \
  --sim-server "$URL" >"$WORK/sim2.out" 2>/dev/null || fail "the repeated simulation failed"
noend() { sed 's/ e=[0-9-]* [0-9:]*//' "$1"; }
[ "$(noend "$WORK/sim.out")" = "$(noend "$WORK/sim2.out")" ] || fail "one seed gave different result lines:
$(diff <(noend "$WORK/sim.out") <(noend "$WORK/sim2.out"))"

# Started again once it has ended, the simulation is reset and plays its two runs anew under a new
# id, instead of one run past its settings.
rc=0
"$KESTREL" --headless --seed 4 --data-dir "$WORK/sim" --simulate --sim-server "$URL" >"$WORK/again.out" \
  2>"$WORK/again.err" || rc=$?
expect_eq "second simulation exit status" "$rc" 0
again=$(sed -n '1s/^w Id=\(T[0-9]*\) .*/\1/p' "$WORK/again.out")
[ -n "$again" ] && [ "$again" != "$id" ] || fail "the second simulation did not get a new id ($again after $id)"
expect_eq "second simulation's records" "$(records "$again" | tr '\n' ' ')" "1/1 1/2 1/3 2/1 2/2 2/3 "
after=$(run "$WORK/sim" "$WORK/dump.txt" 2>/dev/null)
expect_eq "test run after the second simulation" "$(field 1 'd["prefs"]["TestRun"]' <<<"$after")" 3
grep -q 'one that has ended is reset' <<<"$("$KESTREL" --help)" || fail "--help does not say what an ended simulation does"

# A store left running past its last run (as a kill between the run's end and the stop used to
# leave it, or a hand edit) stops at once: no level is played, the id stays.
printf 'pref set isSimulationRunning int 1\npref set TestRunId string T424242\npref set TestRun int 3\npref set MaxTestRun int 2\npref save\nquit\n' \
  >"$WORK/past.txt"
run "$WORK/past" "$WORK/past.txt" >/dev/null 2>&1 || fail "the store running past its last run could not be made"
rc=0
"$KESTREL" --headless --seed 4 --data-dir "$WORK/past" --simulate --sim-server "$URL" >"$WORK/past.out" \
  2>"$WORK/past.err" || rc=$?
expect_eq "past the last run: exit status" "$rc" 0
expect_eq "past the last run: levels played" "$(grep -c '^w ' "$WORK/past.out" || true)" 0
after=$(run "$WORK/past" "$WORK/dump.txt" 2>/dev/null)
expect_eq "past the last run: stopped, same id" \
  "$(field 1 'd["prefs"]["isSimulationRunning"], d["prefs"]["TestRunId"], d["prefs"]["TestRun"]' <<<"$after")" "(0, 'T424242', 3)"

# Parallel jobs: each its own folder and seed, so each its own simulation id.
rc=0
"$KESTREL" --headless --seed 11 --data-dir "$WORK/par" --simulate --max-level 2 --max-test-run 1 --jobs 3 \
  --sim-server "$URL" >"$WORK/par.out" 2>"$WORK/par.err" || rc=$?
expect_eq "parallel exit status" "$rc" 0
expect_eq "parallel result lines" "$(grep -c '^w Id=' "$WORK/par.out")" 6
expect_eq "parallel simulations" "$(sed 's/^w Id=\(T[0-9]*\) .*/\1/' "$WORK/par.out" | sort -u | wc -l)" 3
grep -q '^\[info\] 3 of 3 simulations: 6 levels won in .* levels/s$' "$WORK/par.err" || fail "no combined summary: $(tail -3 "$WORK/par.err")"
for k in 1 2 3; do
  job=$(run "$WORK/par/job-$k" "$WORK/dump.txt" 2>/dev/null)
  expect_eq "job $k test run" "$(field 1 'd["prefs"]["TestRun"]' <<<"$job")" 2
done

# The panel by script: open it, type and save settings; while running, the fields are read-only.
cat >"$WORK/panel.txt" <<'SCRIPT'
until scene LumoMyLevel
press SettingButton
press SimShowButton
type InputMaxLevel 7
type InputMergeChance 0.25
press SimSaveButton
dump
press SimStartButton
type InputMaxLevel 9
press SimSaveButton
dump
SCRIPT
out=$(run "$WORK/panel" "$WORK/panel.txt" --sim-server "$URL" 2>"$WORK/panel.err")
expect_eq "panel shown" "$(field 1 '"GameSimulatorSettingMenu" in d["active"]' <<<"$out")" True
expect_eq "saved level count" "$(field 1 'd["prefs"]["MaxLevel"]' <<<"$out")" 7
expect_eq "saved merge chance" "$(field 1 'round(d["prefs"]["MergeChance"], 6)' <<<"$out")" 0.25
expect_eq "running" "$(field 2 'd["prefs"]["isSimulationRunning"]' <<<"$out")" 1
expect_eq "start button label" "$(field 2 'd["texts"]["SimStartButtonText"]' <<<"$out")" Stop
expect_eq "read-only while running" "$(field 2 'd["inputs"]["InputMaxLevel"]' <<<"$out")" 7
expect_eq "unchanged while running" "$(field 2 'd["prefs"]["MaxLevel"]' <<<"$out")" 7
grep -q "read-only" "$WORK/panel.err" || fail "typing into a read-only field is not reported"

# Bad simulator options: exit status 2 and a message naming the option.
for args in "--simulate --max-level 0" "--max-level 3" "--simulate --merge-chance 1.5" \
    "--simulate --sim-server ftp://x/" "--simulate --jobs 0" "--simulate --script $WORK/dump.txt"; do
  rc=0
  # shellcheck disable=SC2086
  "$KESTREL" --headless $args >/dev/null 2>"$WORK/bad.err" || rc=$?
  expect_eq "exit status for '$args'" "$rc" 2
  grep -q '^kestrel: ' "$WORK/bad.err" || fail "no message for '$args'"
done
grep -q -- '--sim-server URL' <<<"$("$KESTREL" --help)" || fail "--help does not describe --sim-server"
echo "simulate ok"
