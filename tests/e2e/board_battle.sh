#!/usr/bin/env bash
# Units on the board: a drag through the pointer merges two first-level attackers into one of the
# second level and the stored places follow; two spawned armies fight to the end on their own.
# The stored armies are emptied and the last round counts as lost, so the opponent keeps its empty
# army and is ready at once: only the spawned units stand on the board.
source "$(dirname "$0")/lib.sh"

cat > "$WORK/merge.txt" <<'S'
pref set CurrentLevel int 5
pref set UnlockedPlayers string 1,101,201,202,251,301,351,11011,12011
pref set PlayerPositions string
pref set EnemyPositions string
pref set IsLastRoundWin int 0
until scene LumoMyLevel
spawn friend 201 2
spawn friend 201 7
frames 1
dump
drag 7 2
dump
press StartButton
dump
S
out=$(run "$WORK/data" "$WORK/merge.txt")
cells() { field "$1" 'sorted((u["id"], u["cell"]) for u in d["friends"])' <<<"$out"; }
expect_eq "spawned" "$(cells 1)" "[(201, 2), (201, 7)]"
expect_eq "merged" "$(cells 2)" "[(202, 2)]"
expect_eq "places after the merge" "$(field 2 'd["positions"]["friends"]' <<<"$out")" "[{'col': 2, 'playerId': 202, 'row': 0}]"
expect_eq "stored at battle start" "$(field 3 'd["prefs"]["PlayerPositions"]' <<<"$out")" '{"playerId":202,"row":0,"col":2}|'

# Bad spawn lines fail the script with a clear message.
for bad in "spawn friend 999 3" "spawn friend 201 15" "spawn enemy 201 -1" "spawn side 201 1" "spawn friend 201 2"; do
  printf 'pref set CurrentLevel int 5\npref set PlayerPositions string\nuntil scene LumoMyLevel\nspawn friend 201 2\n%s\n' "$bad" > "$WORK/bad.txt"
  set +e
  err=$(run "$WORK/bad-data" "$WORK/bad.txt" 2>&1 >/dev/null)
  status=$?
  set -e
  expect_eq "status of '$bad'" "$status" "3"
  grep -q "failed: $bad" <<<"$err" || fail "no failure line for '$bad': $err"
done

cat > "$WORK/battle.txt" <<'S'
pref set CurrentLevel int 5
pref set PlayerPositions string
pref set EnemyPositions string
pref set IsLastRoundWin int 0
until scene LumoMyLevel
spawn friend 201 2
spawn friend 251 1
spawn friend 202 7
spawn enemy 201 2
spawn enemy 252 3
spawn enemy 251 1
frames 1
dump
press StartButton
wait 2
dump
until state Win,Lose 300
dump
S
out=$(run "$WORK/data-battle" "$WORK/battle.txt")
moved=$(python3 -c '
import json, sys
ds = [json.loads(l) for l in sys.stdin if l.startswith("{")]
def units(d): return {(side, i): u for side in ("friends", "enemies") for i, u in enumerate(d[side])}
a, b, c = units(ds[0]), units(ds[1]), units(ds[2])
moved = any(abs(a[k]["position"][2] - b[k]["position"][2]) > 0.5 for k in a)
hurt = any(c[k]["currentHealth"] < a[k]["currentHealth"] for k in a)
dead = sum(u["state"] == "DEAD" for u in c.values())
wiped = all(u["state"] == "DEAD" for u in ds[2]["friends"]) or all(u["state"] == "DEAD" for u in ds[2]["enemies"])
print(moved, hurt, dead > 0, wiped, ds[2]["state"] in ("Win", "Lose"))
' <<<"$out")
expect_eq "moved, hurt, died, one side wiped out, the level ended" "$moved" "True True True True True"
echo "board_battle: ok"
