#!/usr/bin/env bash
# A level runs StartWait -> Playing -> Lose (the first tutorial battle: one attacker against the
# tutorial's two), the lose screen comes 3 s of real time later, and its button reloads the scene
# with the stored speed.
source "$(dirname "$0")/lib.sh"
cat > "$WORK/s.txt" <<'S'
until scene LumoMyLevel
dump
press OnFastForwardButton
dump
press FastForwardButton
dump
press StartButton
until state Lose
dump
wait 2.9
dump
wait 0.1
dump
press OnLoseNextButton
until scene LumoMyLevel
dump
S
out=$(run "$WORK/data" "$WORK/s.txt")
expect_eq "level text" "$(field 1 'd["texts"]["LevelText"]' <<<"$out")" "Lv. 1"
expect_eq "default speed" "$(field 1 'd["texts"]["FastForwardText"]' <<<"$out")" "x2"
expect_eq "first press" "$(field 2 'd["texts"]["FastForwardText"]' <<<"$out")" "x3"
expect_eq "second press" "$(field 3 'd["texts"]["FastForwardText"]' <<<"$out")" "x1"
expect_eq "lost" "$(field 4 'd["state"]' <<<"$out")" "Lose"
expect_eq "battle screen during the delay" "$(field 5 '"GameMenu" in d["active"] and "LoseMenu" not in d["active"]' <<<"$out")" "True"
expect_eq "lose screen after 3 s" "$(field 6 '"LoseMenu" in d["active"]' <<<"$out")" "True"
expect_eq "reloaded" "$(field 7 'd["state"]' <<<"$out")" "StartWait"
expect_eq "stored speed" "$(field 7 'd["prefs"]["FastForwardSpeed"]' <<<"$out")" "1"
expect_eq "speed shown" "$(field 7 'd["texts"]["FastForwardText"]' <<<"$out")" "x1"

# The same run twice gives the same dumps, frame for frame (time stamps aside).
out2=$(run "$WORK/data2" "$WORK/s.txt")
strip() { python3 -c '
import json, sys
for l in sys.stdin:
    if l.startswith("{"):
        d = json.loads(l); d["prefs"].pop("LastWinTime", None); d["prefs"].pop("LatestStampTime", None); d["prefs"].pop("FirstOpen", None); print(json.dumps(d, sort_keys=True))'; }
[ "$(strip <<<"$out")" = "$(strip <<<"$out2")" ] || fail "two runs with one seed differ"
echo "match spine ok"
