#!/usr/bin/env bash
# A kill at any store commit leaves the store as it was between two actions. A short game (buy,
# buy, merge, fight, leave the result, buy again) is played once with the state dumped after every
# frame, then again once per commit, killed by strace on that commit's sync of the write-ahead log
# (or on any later sync, at close). Each store left behind must equal the stored state of the
# unkilled game at the end of some frame: never coins without the unit, a paid result without the
# next level, or half of a rescaling.
source "$(dirname "$0")/lib.sh"
command -v strace >/dev/null || fail "strace is needed (scripts/install-deps installs it)"
# A sanitizer build's leak check stops the threads with ptrace at exit, which a process that strace
# already traces cannot do; the kills are what this script is about, so the check is left off here.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The starting store: level 5, tutorial done, coins for two units.
printf 'pref set CurrentLevel int 5\npref set tutoCheckPoint int 3\npref set PlayerCoins float 2000\npref save\nquit\n' \
  >"$WORK/prep.txt"
run "$WORK/base" "$WORK/prep.txt" >/dev/null 2>&1 || fail "the starting store could not be made"

# How long the fight lasts, in frames, so the dumped game can step through it one frame at a time.
cat >"$WORK/probe.txt" <<'S'
until scene LumoMyLevel
wait 5
press PopupFreeCharacterClose
press PopupExtraCoinsClose
press AttackerButtonCoin
press ShooterButtonCoin
drag 3 2
wait 6
press NewCharAnimationMenu
frames 1
press PopupNewCharacterUnlockedClose
wait 1
dump
press StartButton
until state Win,Lose 300
dump
S
cp -r "$WORK/base" "$WORK/probe"
probe=$(run "$WORK/probe" "$WORK/probe.txt" 2>/dev/null) || fail "the probe game failed"
fight=$(( $(field 2 'd["frame"]' <<<"$probe") - $(field 1 'd["frame"]' <<<"$probe") ))

# The game itself: the probe's steps with every frame run and dumped on its own.
python3 - "$fight" >"$WORK/play.txt" <<'PY'
import sys
fight = int(sys.argv[1])
lines = ["dump", "until scene LumoMyLevel", "dump"]
def frames(n):
    lines.extend(["frames 1", "dump"] * n)
def press(*names):
    for n in names:
        lines.extend(["press " + n, "dump"])
frames(300)   # the enemy prepares
press("PopupFreeCharacterClose", "PopupExtraCoinsClose", "AttackerButtonCoin", "ShooterButtonCoin")
lines.extend(["drag 3 2", "dump"])
frames(360)   # the unlock show of the merged unit
press("NewCharAnimationMenu")
frames(1)
press("PopupNewCharacterUnlockedClose")
frames(60)
press("StartButton")
frames(fight + 240)   # the fight and the result screen's delay
press("WinContinueButton", "LoseNextButton")
frames(300)   # the next level's set-up and the enemy's purchases
press("PopupFreeCharacterClose", "PopupExtraCoinsClose", "AttackerButtonCoin")
frames(5)
lines.append("quit")
print("\n".join(lines))
PY
cp -r "$WORK/base" "$WORK/ref"
strace -f -qq -o "$WORK/syncs.txt" -e trace=fdatasync \
  "$KESTREL" --headless --seed 1 --data-dir "$WORK/ref" --script "$WORK/play.txt" >"$WORK/ref.out" 2>/dev/null ||
  fail "the unkilled game failed"
syncs=$(grep -c 'fdatasync(' "$WORK/syncs.txt")
[ "$syncs" -ge 8 ] || fail "only $syncs syncs in the whole game; the store is not being written"

# The stored progress: the progress keys of a dump, time stamps reduced to their presence (they
# follow the real clock, which moves between runs). The service layer's counters and markers are
# left out: each is an action of its own, and several of them may fall in one frame.
cat >"$WORK/states.py" <<'PY'
import json, sys
PROGRESS = {"CurrentLevel", "TrialNumber", "EnemyTrialNumber", "PlayerCoins", "PlayerUnit", "EnemyCoins",
            "NextShooterRequireCoins", "NextAttackerRequireCoins", "NextShooterRequireCoins_Enemy",
            "NextAttackerRequireCoins_Enemy", "UnlockedPlayers", "tutoCheckPoint", "IsLastRoundWin",
            "LastWinTime", "LevelDuration", "FastForwardSpeed", "PlayerPositions", "EnemyPositions"}
def state(d):
    p = {k: v for k, v in d["prefs"].items() if k in PROGRESS}
    for k in ("LastWinTime", "LevelDuration"):
        if k in p:
            p[k] = "<stamp>"
    return json.dumps(p, sort_keys=True)
for line in sys.stdin:
    if line.startswith("{"):
        print(state(json.loads(line)))
PY
python3 "$WORK/states.py" <"$WORK/ref.out" | sort -u >"$WORK/legal.txt"
python3 - "$WORK/ref.out" <<'PY' || fail "the unkilled game did not buy, merge, fight and go on to the next level"
import json, sys
ds = [json.loads(l) for l in open(sys.argv[1]) if l.startswith("{")]
assert ds[-1]["prefs"]["CurrentLevel"] == 6 or ds[-1]["prefs"].get("TrialNumber") == 2, ds[-1]["prefs"]
assert ds[-1]["prefs"]["UnlockedPlayers"].endswith(",252")
assert ds[-1]["prefs"]["PlayerPositions"].count("|") == 5, ds[-1]["prefs"]["PlayerPositions"]
PY

printf 'dump\nquit\n' >"$WORK/dump.txt"
for n in $(seq 1 "$syncs"); do
  rm -rf "$WORK/k"
  cp -r "$WORK/base" "$WORK/k"
  rc=0
  { strace -f -qq -o /dev/null -e trace=fdatasync -e inject=fdatasync:signal=SIGKILL:when="$n" \
      "$KESTREL" --headless --seed 1 --data-dir "$WORK/k" --script "$WORK/play.txt" >/dev/null 2>&1; } 2>/dev/null ||
    rc=$?
  [ "$rc" = 137 ] || fail "sync $n of $syncs: the game was not killed (status $rc)"
  left=$(run "$WORK/k" "$WORK/dump.txt" 2>/dev/null | python3 "$WORK/states.py")
  [ -n "$left" ] || fail "sync $n: the store left behind could not be read"
  grep -qxF -- "$left" "$WORK/legal.txt" || fail "killed at sync $n of $syncs, the store holds a state no frame of the game had: $left"
done
echo "store kill ok ($syncs kills)"
