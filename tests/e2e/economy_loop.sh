#!/usr/bin/env bash
# The whole game loop by buttons and drags: buy, merge (with its unlock show), fight, leave the
# result; the stored progress follows the result table and the next level holds the army stored at
# battle start. Then twenty levels in a row, with consistent progress after each.
source "$(dirname "$0")/lib.sh"

# Leaves whichever result screen is up (pressing an absent button only warns).
LEAVE='wait 3.5
dump
press WinContinueButton
press LoseNextButton
until scene LumoMyLevel
dump'

cat > "$WORK/one.txt" <<S
pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
pref set PlayerCoins float 2000
until scene LumoMyLevel
press PopupFreeCharacterClose
press PopupExtraCoinsClose
dump
press AttackerButtonCoin
press ShooterButtonCoin
dump
drag 3 2
dump
press NewCharAnimationMenu
frames 1
press PopupNewCharacterUnlockedClose
wait 1
press StartButton
dump
until state Win,Lose 300
$LEAVE
S
out=$(run "$WORK/data" "$WORK/one.txt" 2>"$WORK/one.err") || { cat "$WORK/one.err" >&2; fail "the one-level script failed"; }
ids() { field "$1" 'sorted((u["cell"], u["id"]) for u in d["friends"])' <<<"$out"; }
expect_eq "default army" "$(ids 1)" "[(1, 201), (2, 251), (3, 251)]"
expect_eq "bought an attacker and a shooter" "$(ids 2)" "[(0, 201), (1, 201), (2, 251), (3, 251), (4, 251)]"
expect_eq "coins after the buys" "$(field 2 'd["prefs"]["PlayerCoins"]' <<<"$out")" "1400.0"
expect_eq "merged 3 onto 2" "$(ids 3)" "[(0, 201), (1, 201), (2, 252), (4, 251)]"
expect_eq "252 unlocked by the merge" "$(field 3 'd["prefs"]["UnlockedPlayers"].endswith(",252")' <<<"$out")" "True"
stored=$(field 4 'd["prefs"]["PlayerPositions"]' <<<"$out")
expect_eq "army stored at battle start" "$stored" \
  '{"playerId":201,"row":0,"col":0}|{"playerId":201,"row":0,"col":1}|{"playerId":252,"row":0,"col":2}|{"playerId":251,"row":0,"col":4}|'
python3 - "$out" <<'PY' || fail "progress after leaving the result does not follow the table"
import json, sys
ds = [json.loads(l) for l in sys.argv[1].splitlines() if l.startswith("{")]
before, result, after = ds[3], ds[4], ds[5]
won = result["state"] == "Win"
p0, p1 = before["prefs"], after["prefs"]
assert p1["CurrentLevel"] == p0.get("CurrentLevel", 1) + (1 if won else 0), (won, p0, p1)
assert p1["TrialNumber"] == (1 if won else p0.get("TrialNumber", 1) + 1)
assert p1["EnemyTrialNumber"] == (p0.get("EnemyTrialNumber", 1) + 1 if won else 1)
assert p1["IsLastRoundWin"] == (1 if won else 0)
assert p1["tutoCheckPoint"] == 3
coin = float(result["texts"]["WinCoinText" if won else "LoseCoinText"].lstrip("+"))
assert abs(p1["PlayerCoins"] - (p0["PlayerCoins"] + coin)) < 1e-3 * max(1, coin), (p0["PlayerCoins"], coin, p1["PlayerCoins"])
army = sorted((u["cell"], u["id"]) for u in after["friends"])
assert army == [(0, 201), (1, 201), (2, 252), (4, 251)], army
print("won" if won else "lost", file=sys.stderr)
PY

# Twenty levels in a row.
{
  echo "pref set CurrentLevel int 5"
  echo "pref set tutoCheckPoint int 3"
  echo "until scene LumoMyLevel"
  for i in $(seq 1 20); do
    cat <<S
press PopupFreeCharacterClose
press PopupExtraCoinsClose
press AttackerButtonCoin
press ShooterButtonCoin
drag 3 2
drag 0 1
press NewCharAnimationMenu
frames 1
press PopupNewCharacterUnlockedClose
wait 1
dump
press StartButton
until state Win,Lose 300
$LEAVE
S
  done
} > "$WORK/twenty.txt"
run "$WORK/data20" "$WORK/twenty.txt" >"$WORK/twenty.out" 2>"$WORK/twenty.err" || { tail -5 "$WORK/twenty.err" >&2; fail "the twenty-level script failed"; }
python3 - "$WORK/twenty.out" <<'PY' || fail "stored progress is not consistent over twenty levels"
import json, sys
ds = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
assert len(ds) == 60, len(ds)
wins = 0
for i in range(20):
    before, result, after = ds[3 * i], ds[3 * i + 1], ds[3 * i + 2]
    won = result["state"] == "Win"
    wins += won
    p0, p1 = before["prefs"], after["prefs"]
    assert p1["CurrentLevel"] == p0.get("CurrentLevel", 1) + won
    assert p1["TrialNumber"] == (1 if won else p0.get("TrialNumber", 1) + 1)
    assert p1["IsLastRoundWin"] == int(won)
    stored = [json.loads(x) for x in p1["PlayerPositions"].split("|") if x]
    army = sorted((u["cell"], u["id"]) for u in after["friends"])
    assert army == sorted((r["col"] + 5 * r["row"], r["playerId"]) for r in stored), (army, stored)
    for u in before["friends"]:
        assert u["cell"] >= 0, u
assert ds[-1]["prefs"]["CurrentLevel"] == 5 + wins
print(f"twenty levels: {wins} won", file=sys.stderr)
PY
echo "economy_loop: ok"
