#!/usr/bin/env bash
# A new player on a fresh store plays the first two levels using only what the tutorial shows: tap
# start and lose; buy the shooter, move the attacker to cell 12 (after a try elsewhere), start and
# win; buy the attacker, merge it onto cell 12, start and win. At each step the hand, the text, the
# reachable buttons and the drag switches are checked, a press on a covered button changes nothing,
# and the checkpoint goes 0 -> 1 -> 2 -> 3 with the tutorial's completion logged. Screenshots of each
# step show the hand on its target and the dimmed screen around the highlighted button.
source "$(dirname "$0")/lib.sh"
SHOTS=${KESTREL_SHOTS:-$WORK}
mkdir -p "$SHOTS"

cat > "$WORK/s.txt" <<S
until scene LumoMyLevel
frames 40
dump
screenshot $SHOTS/tuto-1-tap-start.png
press StartButton
dump
until state Lose 120
wait 3.1
press OnLoseNextButton
until scene LumoMyLevel
frames 40
dump
screenshot $SHOTS/tuto-2-buy-shooter.png
press FastForwardButton
press StartButton
dump
press ShooterButtonCoin
frames 30
dump
screenshot $SHOTS/tuto-3-move-attacker.png
drag 2 7
frames 2
dump
drag 7 12
frames 2
dump
screenshot $SHOTS/tuto-4-start-again.png
press StartButton
until state Win,Lose 120
wait 3.1
dump
press OnWinNextButton
until scene LumoMyLevel
frames 40
dump
screenshot $SHOTS/tuto-5-buy-attacker.png
press ShooterButtonVideo
press AttackerButtonCoin
frames 30
dump
screenshot $SHOTS/tuto-6-merge.png
drag 2 12
until state StartWait
wait 8
press PopupNewCharacterUnlockedClose
wait 2
dump
press StartButton
until state Win,Lose 120
wait 3.1
press OnWinNextButton
until scene LumoMyLevel
frames 2
dump
S
out=$(run "$WORK/data" "$WORK/s.txt" 2>"$WORK/err.txt") || fail "the script stopped: $(grep -A1 'failed' "$WORK/err.txt")"
t() { field "$1" "d[\"tutorial\"]$2" <<<"$out"; }
active() { field "$1" "\"$2\" in d[\"active\"]" <<<"$out"; }

# 1. Level 1, checkpoint 0: the hand rests on the start button; nothing can be dragged.
expect_eq "first checkpoint" "$(t 1 '["checkpoint"]')" "0"
expect_eq "tap start text" "$(t 1 '["hand"]["text"]')" "Tap start to fight"
expect_eq "tap start animation" "$(t 1 '["hand"]["animation"]')" "StartButton"
expect_eq "hand on the start button" "$(t 1 '["hand"]["at"] == d["tutorial"]["hand"]["to"] == d["tutorial"]["hand"]["from"]')" "True"
expect_eq "dragging off at first" "$(t 1 '["drag"]["running"]')" "False"
expect_eq "no blocker at first" "$(active 1 DarkBlocker)" "False"
expect_eq "hand text listed" "$(field 1 'd["texts"]["TutoHand.text"]' <<<"$out")" "Tap start to fight"
expect_eq "waiting notice" "$(t 2 '["hand"]["text"]') $(t 2 '["hand"]["animation"]')" "Waiting for opponent.. MoveAway"

# 2. Level 1, checkpoint 1: only the shooter's buy button is reachable, and it pulses.
expect_eq "after the loss" "$(t 3 '["checkpoint"]')" "1"
expect_eq "buy text" "$(t 3 '["hand"]["text"]') $(t 3 '["hand"]["animation"]')" "Buy a new character BuyButton"
expect_eq "shooter pulses" "$(t 3 '["pulsing"]')" "['ShooterButtonCoin']"
expect_eq "blocker up" "$(active 3 DarkBlocker)" "True"
expect_eq "start hidden" "$(active 3 StartButton)" "False"
expect_eq "covered press changes nothing" \
  "$(field 4 'd["texts"]["FastForwardText"] == "'"$(field 3 'd["texts"]["FastForwardText"]' <<<"$out")"'"' <<<"$out") $(field 4 'len(d["friends"])' <<<"$out")" "True 1"
grep -q "topmost element over FastForwardButton is DarkBlocker" "$WORK/err.txt" || fail "the covered press was not swallowed by the blocker"

# 3. After the buy: only the basic attacker may move, and the hand glides from its cell to 12.
expect_eq "shooter bought" "$(field 5 '[u["id"] for u in d["friends"] if u["cell"] == 1]' <<<"$out")" "[251]"
expect_eq "move text" "$(t 5 '["hand"]["text"]') $(t 5 '["hand"]["animation"]')" "Move the character Idle"
expect_eq "drag for the attacker" "$(t 5 '["drag"]')" "{'allowedPlayerId': 201, 'running': True}"
expect_eq "cells highlighted" "$(t 5 '["highlights"]')" "{'12': 'MOVE_OK', '2': 'MOVE_OK'}"
expect_eq "blocker down, no pulse" "$(active 5 DarkBlocker) $(t 5 '["pulsing"]')" "False []"
expect_eq "hand path from the attacker" \
  "$(field 5 '[round(v) for v in d["tutorial"]["hand"]["from"]] == [round(v) for u in d["friends"] if u["cell"] == 2 for v in u["screen"]]' <<<"$out")" "True"
expect_eq "hand on its way" "$(t 5 '["hand"]["at"] not in (d["tutorial"]["hand"]["from"], d["tutorial"]["hand"]["to"])')" "True"
# A move elsewhere leaves the step waiting; the move onto cell 12 ends it.
expect_eq "moved to 7, still waiting" "$(field 6 '[u["cell"] for u in d["friends"] if u["id"] == 201]' <<<"$out") $(active 6 StartButton) $(t 6 '["hand"]["shown"]')" "[7] False True"
expect_eq "moved to 12, start back" "$(field 7 '[u["cell"] for u in d["friends"] if u["id"] == 201]' <<<"$out") $(active 7 StartButton) $(t 7 '["hand"]["shown"]') $(t 7 '["drag"]["running"]')" "[12] True False False"
expect_eq "first tutorial win" "$(field 8 'd["state"]' <<<"$out")" "Win"

# 4. Level 2, checkpoint 2: the attacker's buy button, then the merge of cell 2 onto 12.
expect_eq "after the win" "$(t 9 '["checkpoint"]') $(field 9 'd["prefs"]["CurrentLevel"]' <<<"$out")" "2 2"
expect_eq "buy attacker" "$(t 9 '["hand"]["text"]') $(t 9 '["pulsing"]')" "Buy a new character ['AttackerButtonCoin']"
expect_eq "shooter button gone" "$(active 9 ShooterButtonCoin) $(active 9 AttackerButtonCoin) $(active 9 DarkBlocker)" "False True True"
expect_eq "merge text" "$(t 10 '["hand"]["text"]') $(t 10 '["highlights"]')" "Merge the characters {'12': 'MOVE_OK', '2': 'MOVE_OK'}"
expect_eq "both buy buttons gone" "$(active 10 ShooterButtonCoin) $(active 10 AttackerButtonCoin) $(active 10 DarkBlocker)" "False False False"
expect_eq "attacker bought onto cell 2" "$(field 10 '[u["id"] for u in d["friends"] if u["cell"] == 2]' <<<"$out")" "[201]"
expect_eq "merged on 12" "$(field 11 '[u["id"] for u in d["friends"] if u["cell"] == 12]' <<<"$out") $(active 11 StartButton) $(t 11 '["hand"]["shown"]')" "[202] True False"

# 5. The second win completes the tutorial.
expect_eq "tutorial complete" "$(t 12 '["checkpoint"]') $(field 12 'd["prefs"]["CurrentLevel"]' <<<"$out") $(t 12 '["hand"]["shown"]')" "3 3 False"
grep -q "LogSimpleEvent ns_tuto_complete" "$WORK/err.txt" || fail "no completion event in the log"
[ "$(grep -c "LogSimpleEvent ns_tuto_complete" "$WORK/err.txt")" = 1 ] || fail "the completion event was logged more than once"

# The text at every step: inside the screen, off the button the hand points at, and clear of the
# figures (with bar and badge) standing on the hand's cell points; on a button step, clear of the
# friend units in the front row just above it. A level-1 figure reaches at most FIGURE px above its
# feet and HALF px to each side of them on this board. ROWS: (dump, the button the hand points at
# or None on a cell step, the cells whose units must show).
check_text() {  # check_text DUMPS ROWS
  python3 - "$1" "$2" <<'PY' || fail "the tutorial text covers what it points at"
import ast, json, sys
dumps = [json.loads(l) for l in sys.argv[1].splitlines() if l.startswith("{")]
FIGURE, HALF = 262, 110
def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]
errors = []
for n, button, cells in ast.literal_eval(sys.argv[2]):
    d = dumps[n - 1]
    hand = d["tutorial"]["hand"]
    text = hand["textRect"]
    step = f"{hand['text']!r} (dump {n})"
    if not (0 <= text[0] and text[0] + text[2] <= 1080 and 0 <= text[1] and text[1] + text[3] <= 1920):
        errors.append(f"{step}: text {text} leaves the screen")
    if button and overlap(text, d["rects"][button]):
        errors.append(f"{step}: text {text} covers {button} {d['rects'][button]}")
    feet = [u["screen"] for u in d["friends"] if u["cell"] in cells]
    if not button:
        feet += [hand["from"], hand["to"]]
    for x, y in feet:
        if overlap(text, [x - HALF, y - FIGURE, 2 * HALF, FIGURE]):
            errors.append(f"{step}: text {text} covers the figure standing at ({x:.0f}, {y:.0f})")
if errors:
    print("\n".join(errors))
sys.exit(1 if errors else 0)
PY
}
check_text "$out" '[(1, "StartButton", [2]), (3, "ShooterButtonCoin", [2]), (5, None, [2]),
                    (9, "AttackerButtonCoin", [1]), (10, None, [2, 12])]'
# Without the detailed lesson, level 1 shows the merge hint over the two shooters.
printf 'pref set UseDetailTuto int 0\nuntil scene LumoMyLevel\nframes 40\ndump\n' >"$WORK/hint.txt"
hint=$(run "$WORK/hint" "$WORK/hint.txt" 2>/dev/null) || fail "the merge hint script stopped"
expect_eq "merge hint" "$(field 1 'd["tutorial"]["hand"]["text"]' <<<"$hint")" "Drag to merge"
check_text "$hint" '[(1, None, [2, 3])]'

# The pictures: the highlighted button bright inside its frame, the rest of the shop dimmed.
probe "$SHOTS/tuto-2-buy-shooter.png" \
  "shooter-button-lit 752 1510 1012 1570 blue 0.5" \
  "attacker-button-dimmed 68 1510 328 1630 dark 0.9" \
  || fail "the blocker does not dim the screen around the shooter's button"
probe "$SHOTS/tuto-1-tap-start.png" "hand-on-start 470 1595 620 1715 white 0.15" \
  || fail "no hand on the start button"
echo "tutorial ok"
