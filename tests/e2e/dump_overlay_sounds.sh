#!/usr/bin/env bash
# The dump sees the unlock show's overlay, which has an interface layer of its own, and lists the
# one-shot sounds played since the previous dump: the unlock's fanfare, then the merge; a second
# dump right after lists none.
source "$(dirname "$0")/lib.sh"
cat > "$WORK/s.txt" <<'S'
pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
pref set UnlockedPlayers string 201,251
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
dump
S
out=$(run "$WORK/data" "$WORK/s.txt")
expect_eq "no show yet" "$(field 1 '"NewCharAnimationMenu" in d["active"]' <<<"$out")" "False"
expect_eq "the show's overlay" "$(field 2 '"NewCharAnimationMenu" in d["active"]' <<<"$out")" "True"
expect_eq "its text" "$(field 2 'd["texts"]["NewCharAnimationMenu.title"]' <<<"$out")" "NEW HERO UNLOCKED!"
expect_eq "sounds of the merge" "$(field 2 '[(s["field"], s["clip"]) for s in d["sounds"]]' <<<"$out")" \
  "[('winSound', 'win'), ('mergePlayerSound', 'merge')]"
expect_eq "taken by the dump" "$(field 3 'd["sounds"]' <<<"$out")" "[]"
echo "dump overlay and sounds ok"
