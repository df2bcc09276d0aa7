#!/usr/bin/env bash
# A level played in a real window under a virtual display, by pointer: the script's presses and
# drags go through the window's event queue as mouse events. A buy, a merge of two equal units with
# its unlock show, the start of the battle; then the window closes and the store is kept.
source "$(dirname "$0")/lib.sh"
command -v xvfb-run >/dev/null || { echo "window_play: skipped (no xvfb-run; scripts/install-deps installs it)"; exit 0; }

cat > "$WORK/play.txt" <<S
pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
pref set PlayerCoins float 2000
until scene LumoMyLevel
press PopupFreeCharacterClose
press PopupExtraCoinsClose
frames 2
dump
press AttackerButtonCoin
frames 2
dump
drag 3 2
frames 2
dump
screenshot $WORK/unlock.png
press NewCharAnimationMenu
frames 1
press PopupNewCharacterUnlockedClose
wait 1
press StartButton
until state Playing 60
wait 1
dump
screenshot $WORK/battle.png
S
set +e
out=$(xvfb-run -a "$KESTREL" --seed 1 --ad-network fill=0 --data-dir "$WORK/data" --script "$WORK/play.txt" 2>"$WORK/play.err")
status=$?
set -e
[ "$status" -eq 0 ] || { cat "$WORK/play.err" >&2; fail "the windowed run ended with status $status"; }
grep -q "SdlWindow: .* window" "$WORK/play.err" || fail "no window was opened: $(cat "$WORK/play.err")"
ids() { field "$1" 'sorted((u["cell"], u["id"]) for u in d["friends"])' <<<"$out"; }
expect_eq "the level's army" "$(ids 1)" "[(1, 201), (2, 251), (3, 251)]"
expect_eq "bought an attacker by a click" "$(ids 2)" "[(0, 201), (1, 201), (2, 251), (3, 251)]"
expect_eq "merged by a drag" "$(ids 3)" "[(0, 201), (1, 201), (2, 252)]"
expect_eq "the battle started by a click" "$(field 4 'd["state"]' <<<"$out")" "Playing"
[ -s "$WORK/unlock.png" ] && [ -s "$WORK/battle.png" ] || fail "the windowed screenshots are missing"
[ -s "$WORK/data/prefs.sqlite" ] || fail "the store was not kept when the window closed"
echo "window_play: ok"
