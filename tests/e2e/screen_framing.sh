#!/usr/bin/env bash
# Both boards are framed for a phone: units on the corner cells of the friend half stand at least
# 40 px above the shop and the start button, those of both halves at least 70 px inside the screen's
# sides, and the enemy back row low enough under the top bar for its figures, bars and badges. Read
# from the dump: the units' "screen" points and the buttons' "rects".
source "$(dirname "$0")/lib.sh"

check_board() {
  local level=$1 cols=$2 rows=$3
  local last=$((cols * rows - 1)) back=$((cols - 1)) front=$(((rows - 1) * cols))
  cat > "$WORK/frame$level.txt" <<S
pref set CurrentLevel int $level
pref set tutoCheckPoint int 3
pref set PlayerPositions string
pref set EnemyPositions string
pref set IsLastRoundWin int 0
pref set PlayerCoins float 100000
until scene LumoMyLevel
frames 2
spawn friend 201 0
spawn friend 251 $back
spawn friend 220 $front
spawn friend 270 $last
spawn enemy 201 0
spawn enemy 251 $back
spawn enemy 220 $front
spawn enemy 270 $last
frames 2
dump
S
  run "$WORK/data$level" "$WORK/frame$level.txt" | python3 -c '
import json, sys
cols, rows = int(sys.argv[1]), int(sys.argv[2])
d = json.loads([l for l in sys.stdin if l.startswith("{")][-1])
assert d["board"]["cols"] == cols and d["board"]["rows"] == rows, d["board"]
rects = d["rects"]
shop = ["AttackerButtonCoin", "ShooterButtonCoin", "StartButton"]
missing = [n for n in shop if n not in rects]
assert not missing, f"not shown: {missing}"
shop_top = min(rects[n][1] for n in shop)
# The top bar: every shown button that starts in the top fifth of the screen.
top_bar = max(r[1] + r[3] for r in rects.values() if r[1] < 384)
# An enemy back-row figure with its bar and badge reaches this far above its feet.
FIGURE = 200
errors = []
for side in ("friends", "enemies"):
    assert len(d[side]) == 4, f"{side}: {len(d[side])} units"
    for u in d[side]:
        x, y = u["screen"]
        cell = u["cell"]
        who = "friend" if side == "friends" else "enemy"
        where = f"{who} on cell {cell} at ({x:.0f}, {y:.0f})"
        if not 70 <= x <= 1080 - 70:
            errors.append(f"{where}: less than 70 px inside the sides")
        if side == "friends" and y > shop_top - 40:
            errors.append(f"{where}: less than 40 px above the shop (top {shop_top:.0f})")
        if side == "enemies" and y - FIGURE < top_bar:
            errors.append(f"{where}: its bar would reach the top bar (bottom {top_bar:.0f})")
print("\n".join(errors))
sys.exit(1 if errors else 0)
' "$cols" "$rows" || fail "level $level: the board is not framed for the screen"
}

check_board 5 5 3
check_board 31 6 4
echo "screen_framing: ok"
