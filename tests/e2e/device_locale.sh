#!/usr/bin/env bash
# The device's number format comes from the environment's locale: under a decimal-comma locale the
# simulator panel shows commas and remote numbers are read with a comma, while the automation
# script and the dump keep the point. The locale is built here with localedef; without the system's
# locale definitions the test is skipped (status 77), saying why.
source "$(dirname "$0")/lib.sh"
if ! command -v localedef >/dev/null || [ ! -f /usr/share/i18n/locales/de_DE ]; then
  echo "SKIP: no localedef or no locale definitions (Debian package \"locales\")"
  exit 77
fi
mkdir -p "$WORK/locales"
localedef -c -i de_DE -f UTF-8 "$WORK/locales/de_DE.UTF-8" >/dev/null 2>&1 || true
[ -f "$WORK/locales/de_DE.UTF-8/LC_NUMERIC" ] || { echo "SKIP: localedef built no de_DE.UTF-8"; exit 77; }

cat > "$WORK/remote.json" <<'J'
{"UseLocalGameBalance": "0", "NextPlayerFactor": "2,5", "LevelBonusChance": "0.5"}
J
cat > "$WORK/s.txt" <<'S'
pref set isShowSimulationSetting int 1
pref set MergeChance float 0.75
until scene LumoMyLevel
dump
S
export LOCPATH="$WORK/locales"
comma=$(LC_ALL=de_DE.UTF-8 run "$WORK/d1" "$WORK/s.txt" --remote-config "$WORK/remote.json" 2>/dev/null)
point=$(LC_ALL=C run "$WORK/d2" "$WORK/s.txt" --remote-config "$WORK/remote.json" 2>/dev/null)

expect_eq "stored chance, comma device" "$(field 1 'd["inputs"]["InputMergeChance"]' <<<"$comma")" "0,75"
expect_eq "stored chance, point device" "$(field 1 'd["inputs"]["InputMergeChance"]' <<<"$point")" "0.75"
expect_eq "the dump keeps the point" "$(field 1 'd["prefs"]["MergeChance"]' <<<"$comma")" "0.75"
expect_eq "remote 2,5 on a comma device" "$(field 1 'd["inputs"]["InputNextPlayerFactor"]' <<<"$comma")" "2,5"
# Unreadable there, it reads as 0, with which no level can be played: the local default stands in.
expect_eq "remote 2,5 on a point device" "$(field 1 'd["inputs"]["InputNextPlayerFactor"]' <<<"$point")" "2.2"
expect_eq "remote 0.5 on a comma device" "$(field 1 'd["inputs"]["InputLevelBonusChance"]' <<<"$comma")" "0"
expect_eq "remote 0.5 on a point device" "$(field 1 'd["inputs"]["InputLevelBonusChance"]' <<<"$point")" "0.5"
echo "device locale ok"
