#!/usr/bin/env bash
# The drawn screens, probed pixel by pixel in screenshots made headless with the software renderer:
# the preparation screen of level 1, a battle in progress, the win screen. The same script draws the
# same pictures every run, and drawing them changes nothing in the game.
source "$(dirname "$0")/lib.sh"

# Level 1 with its tutorial set aside and the starting army; then an enemy army for the battle.
cat > "$WORK/screens.txt" <<S
pref set CurrentLevel int 1
pref set tutoCheckPoint int 3
until scene LumoMyLevel
frames 2
dump
screenshot $WORK/prep.png
spawn enemy 201 2
spawn enemy 251 1
frames 1
press StartButton
until state Playing 30
wait 2
dump
screenshot $WORK/battle.png
until state Win,Lose 300
wait 4
dump
screenshot $WORK/end.png
S
out=$(run "$WORK/data" "$WORK/screens.txt")
[ -s "$WORK/prep.png" ] && [ -s "$WORK/battle.png" ] && [ -s "$WORK/end.png" ] || fail "a screenshot is missing"

# Where the first friend stands, from the dump, so the probes follow the board.
friend=$(field 1 '" ".join(str(int(v)) for v in d["friends"][0]["screen"])' <<<"$out")
read -r fx fy <<<"$friend"
probe "$WORK/prep.png" \
  "fight-button 400 1450 680 1600 green 0.5" \
  "shop-buttons 70 1430 350 1560 blue 0.5" \
  "field 0 0 1080 30 green 0.5" \
  "friend-unit $((fx - 90)) $((fy - 40)) $((fx + 90)) $((fy + 20)) team_blue 0.05" \
  "friend-health-bar $((fx - 60)) $((fy - 300)) $((fx + 110)) $((fy - 170)) bar_blue 0.05" \
  || fail "the preparation screen does not look as it should"

probe "$WORK/battle.png" \
  "friend-bars 0 200 1080 1700 bar_blue 0.001" \
  "enemy-bars 0 200 1080 1700 bar_red 0.0005" \
  || fail "the battle does not show both sides' health bars"
# Once the battle runs the cells are hidden: the board's middle shows the arena floor, not a cell.
expect_eq "state of the battle shot" "$(field 2 'd["state"]' <<<"$out")" "Playing"

expect_eq "result of the battle" "$(field 3 'd["state"]' <<<"$out")" "Win"
# The continue button where the dump says it is.
read -r bx by bw bh <<<"$(field 3 '" ".join(str(int(v)) for v in d["rects"]["WinContinueButton"])' <<<"$out")"
probe "$WORK/end.png" "victory-title 160 440 920 580 gold 0.08" \
  "continue-button $((bx + 20)) $((by + 10)) $((bx + bw - 20)) $((by + bh - 40)) green 0.4" \
  || fail "the win screen does not look as it should"

# The same script twice: the same pictures, byte for byte.
mkdir -p "$WORK/again"
sed "s#$WORK/#$WORK/again/#" "$WORK/screens.txt" > "$WORK/again.txt"
out2=$(run "$WORK/data2" "$WORK/again.txt")
for f in prep battle end; do
  cmp -s "$WORK/$f.png" "$WORK/again/$f.png" || fail "$f.png differs between two runs of the same script"
done

# Drawing changes nothing: without the screenshots the run dumps the same states, frame for frame.
grep -v '^screenshot' "$WORK/screens.txt" > "$WORK/plain.txt"
out3=$(run "$WORK/data3" "$WORK/plain.txt")
strip() { python3 -c '
import json, sys
for l in sys.stdin:
    if l.startswith("{"):
        d = json.loads(l)
        for k in [k for k in d["prefs"] if k.endswith("Time") or k == "FirstOpen"]:   # wall-clock stamps of the process start
            d["prefs"].pop(k)
        print(json.dumps(d, sort_keys=True))'; }
[ "$(strip <<<"$out")" = "$(strip <<<"$out3")" ] || fail "a run with screenshots differs from the same run without"

# --screenshot at exit, and a clear error for a path that cannot be written.
printf 'until scene LumoMyLevel\nframes 1\n' > "$WORK/exit.txt"
run "$WORK/data4" "$WORK/exit.txt" --screenshot "$WORK/exit.png" >/dev/null
[ -s "$WORK/exit.png" ] || fail "--screenshot wrote nothing"
set +e
err=$(run "$WORK/data4" "$WORK/exit.txt" --screenshot "$WORK/no/such/dir/x.png" 2>&1 >/dev/null)
status=$?
set -e
[ "$status" -ne 0 ] && grep -q "screenshot could not be saved" <<<"$err" || fail "an unwritable screenshot was not reported: $err"
echo "window_screens: ok"
