#!/usr/bin/env bash
# The debug reset lives among the designer tools of the settings panel and asks first: "No" keeps
# everything, "Yes" deletes every key and reloads into the first level. The simulator's show button
# sits beside it and opens the simulator's panel.
source "$(dirname "$0")/lib.sh"

cat >"$WORK/reset.txt" <<'S'
pref set CurrentLevel int 7
pref set tutoCheckPoint int 3
pref set PlayerCoins float 1234
until scene LumoMyLevel
dump
press SettingButton
dump
press DebugResetButton
dump
press DebugResetConfirmNo
dump
press DebugResetButton
press DebugResetConfirmYes
until scene LumoMyLevel
dump
press SettingButton
press SimShowButton
dump
S
out=$(run "$WORK/data" "$WORK/reset.txt" 2>"$WORK/reset.err") || { cat "$WORK/reset.err" >&2; fail "the reset script failed"; }
active() { field "$1" "'$2' in d['active']" <<<"$out"; }
expect_eq "no reset on the game screen" "$(active 1 DebugResetButton)" False
expect_eq "no simulator button on the game screen" "$(active 1 SimShowButton)" False
expect_eq "designer tools in the settings" "$(active 2 DesignerTools),$(active 2 DebugResetButton),$(active 2 SimShowButton)" \
  True,True,True
expect_eq "the reset asks first" "$(active 3 DebugResetConfirmYes),$(active 3 DebugResetConfirmNo)" True,True
expect_eq "nothing deleted while it asks" "$(field 3 'd["prefs"]["CurrentLevel"]' <<<"$out")" 7
expect_eq "No closes the question" "$(active 4 DebugResetConfirmYes)" False
expect_eq "No keeps the progress" "$(field 4 'd["prefs"]["CurrentLevel"], d["prefs"]["PlayerCoins"]' <<<"$out")" "(7, 1234.0)"
expect_eq "Yes deletes every key" "$(field 5 'sorted(k for k in d["prefs"] if k in ("CurrentLevel", "tutoCheckPoint") or d["prefs"].get("PlayerCoins") == 1234)' <<<"$out")" "[]"
expect_eq "and reloads into the first level" "$(field 5 'd["texts"]["LevelText"]' <<<"$out")" "Lv. 1"
expect_eq "the question is gone after the reset" "$(active 5 DebugResetConfirm)" False
expect_eq "the simulator's panel opens from the tools" "$(active 6 GameSimulatorSettingMenu)" True
expect_eq "and the settings close" "$(active 6 DesignerTools)" False
echo "reset confirm ok"
