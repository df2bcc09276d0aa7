#!/usr/bin/env bash
# Balance from a remote document: mode-1 first costs at level 5, from a file and over HTTP on the
# first start of a fresh data folder; and the coin rescaling with the bundled document.
source "$(dirname "$0")/lib.sh"
cat > "$WORK/remote.json" <<'J'
{"UseLocalGameBalance": "0", "EnemyHealthMode": "1", "NextRequireFactor": "1.2",
 "DefaultAttackerCoin": "500", "DefaultShooterCoin": "100", "TargetFrameRate": "-1"}
J
cat > "$WORK/s.txt" <<'S'
pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
until scene LumoMyLevel
dump
S
out=$(run "$WORK/d1" "$WORK/s.txt" --remote-config "$WORK/remote.json" 2>/dev/null)
expect_eq "attacker cost (file)" "$(field 1 'd["prefs"]["NextAttackerRequireCoins"]' <<<"$out")" "1037.0"
expect_eq "shooter cost (file)" "$(field 1 'd["prefs"]["NextShooterRequireCoins"]' <<<"$out")" "207.0"

start_file_server "$WORK"
trap 'stop_file_server; rm -rf "$WORK"' EXIT
out=$(run "$WORK/d2" "$WORK/s.txt" --remote-config "${FILES_URL}remote.json" 2>/dev/null)
expect_eq "attacker cost (http)" "$(field 1 'd["prefs"]["NextAttackerRequireCoins"]' <<<"$out")" "1037.0"
expect_eq "shooter cost (http)" "$(field 1 'd["prefs"]["NextShooterRequireCoins"]' <<<"$out")" "207.0"

# Activated values are kept: the next start without the source still has them.
out=$(run "$WORK/d2" "$WORK/s.txt" --remote-config "http://127.0.0.1:1/unreachable.json" 2>/dev/null)
expect_eq "kept after restart" "$(field 1 'd["prefs"]["NextAttackerRequireCoins"]' <<<"$out")" "1037.0"

cat > "$WORK/coins.txt" <<'S'
pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
pref set PlayerCoins float 123456
until scene LumoMyLevel
dump
S
out=$(run "$WORK/d3" "$WORK/coins.txt" 2>/dev/null)
expect_eq "rescaled coins" "$(field 1 'd["prefs"]["PlayerCoins"]' <<<"$out")" "124.0"
expect_eq "exponent" "$(field 1 'd["prefs"]["PlayerUnit"]' <<<"$out")" "3"
expect_eq "coins shown" "$(field 1 'd["texts"]["PlayerCoinText"]' <<<"$out")" "124K"
echo "balance from remote ok"
