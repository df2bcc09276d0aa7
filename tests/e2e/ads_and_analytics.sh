#!/usr/bin/env bash
# The service layer from outside: a fresh start fills the splash's bar and opens the game; a level
# started and left is in the analytics file; with the local ad network filling, the claim of three
# times the coins and a unit bought with a video pay only for an ad watched to the end; leaving a
# level at or above the first interstitial level shows an interstitial, and not again within the
# next-show seconds.
source "$(dirname "$0")/lib.sh"
ADS="--ad-network fill=1,load=1,watch=5"
# The level is past the first interstitial level; the opponent keeps its empty army; no set-up
# popups and no level bonus, so the win screen offers the video claim.
SETUP='pref set CurrentLevel int 7
pref set tutoCheckPoint int 3
pref set PlayerPositions string
pref set EnemyPositions string
pref set IsLastRoundWin int 0
pref set ExtraCoinPopupChance float 0
pref set TryNewCharacterPopupChance float 0
pref set LevelBonusChance float 0
pref set LevelVideoBonusChance float 1'
events() {  # events DATADIR: the analytics file as "event k=v ..." lines
  python3 -c '
import json, sys
for l in open(sys.argv[1] + "/analytics.jsonl"):
    e = json.loads(l)
    print(" ".join([e["event"]] + [k + "=" + v for k, v in e["params"].items()]))' "$1"
}

# The claim: closed early pays nothing; watched to the end pays three times the coins.
cat > "$WORK/claim.txt" <<S
$SETUP
pref set PlayerCoins float 100
frames 30
dump
until scene LumoMyLevel
dump
ad close
spawn friend 201 2
press StartButton
until state Win 60
wait 3.5
dump
press WinClaim3xButton
dump
ad close
frames 5
dump
wait 1.5
press WinClaim3xButton
ad finish
frames 10
dump
S
out=$(run "$WORK/claim" "$WORK/claim.txt" $ADS) || fail "the claim script failed"
expect_eq "splash first" "$(field 1 'd["scene"]' <<<"$out")" "SplashScene"
expect_eq "bar filling" "$(field 1 '0 < d["fills"]["SplashLoadingBar"] < 1' <<<"$out")" "True"
expect_eq "app-open ad over the game" "$(field 2 '(d["scene"], d["ads"]["showing"], d["ads"]["impl"])' <<<"$out")" \
  "('LumoMyLevel', 'appopen', 'google_basic')"
expect_eq "claim offered" "$(field 3 '"WinClaim3xButton" in d["active"] and d["ads"]["rewardedReady"]' <<<"$out")" "True"
coins=$(field 3 'd["prefs"]["PlayerCoins"]' <<<"$out")
earned=$(field 3 'float(d["texts"]["WinCoinText"].lstrip("+"))' <<<"$out")
expect_eq "rewarded ad up" "$(field 4 'd["ads"]["showing"]' <<<"$out")" "rewarded"
expect_eq "closed early: still on the win screen" "$(field 5 '(d["state"], d["prefs"]["CurrentLevel"], d["prefs"]["PlayerCoins"])' <<<"$out")" \
  "('Win', 7, $coins)"
expect_eq "watched: three times the coins, next level" \
  "$(field 6 '(d["scene"], d["state"], d["prefs"]["CurrentLevel"], abs(d["prefs"]["PlayerCoins"] - ('"$coins"' + 3 * '"$earned"')) < 1e-3)' <<<"$out")" "('LumoMyLevel', 'StartWait', 8, True)"
expect_eq "no interstitial within the next-show seconds of the reward" "$(field 6 'd["ads"]["showing"]' <<<"$out")" "None"
ev=$(events "$WORK/claim")
grep -qx "ns_config_success" <<<"$ev" || fail "no ns_config_success: $ev"
grep -qx "ns_game_start_level level=007" <<<"$ev" || fail "no level start: $ev"
grep -qx "ns_game_end_level level=00007 success=1 value=1" <<<"$ev" || fail "no level end: $ev"
expect_eq "rewarded shows" "$(grep -cx 'ns_ad_show_rewarded item_id=win' <<<"$ev")" "2"
expect_eq "rewards earned" "$(grep -cx 'ns_ad_earn_rewarded item_id=win' <<<"$ev")" "1"

# With ads filling, the same seed and script still give the same run, frame for frame.
out2=$(run "$WORK/claim2" "$WORK/claim.txt" $ADS) || fail "the claim script failed the second time"
strip() { python3 -c '
import json, sys
for l in sys.stdin:
    if l.startswith("{"):
        d = json.loads(l)
        for k in [k for k in d["prefs"] if k.endswith("Time") or k == "FirstOpen"]:   # wall-clock stamps
            d["prefs"].pop(k)
        print(json.dumps(d, sort_keys=True))'; }
[ "$(strip <<<"$out")" = "$(strip <<<"$out2")" ] || fail "two runs with one seed differ"

# A unit bought with a video is placed only once the video was watched to the end.
cat > "$WORK/buy.txt" <<S
$SETUP
pref set PlayerCoins float 0
pref set BuyFreeCharacterChance float 1
until scene LumoMyLevel
ad close
dump
press AttackerButtonVideo
ad close
frames 5
dump
wait 1.5
press AttackerButtonVideo
ad finish
frames 5
dump
S
out=$(run "$WORK/buy" "$WORK/buy.txt" $ADS) || fail "the purchase script failed"
expect_eq "video button offered" "$(field 1 '"AttackerButtonVideo" in d["active"]' <<<"$out")" "True"
expect_eq "closed early: no unit" "$(field 2 'len(d["friends"])' <<<"$out")" "0"
expect_eq "watched: one attacker" "$(field 3 '[u["type"] for u in d["friends"]]' <<<"$out")" "['ATTACKER']"
grep -qx "ns_ad_earn_rewarded item_id=buy_attacker" <<<"$(events "$WORK/buy")" || fail "no reward event for the purchase"

# Leaving a level at or above the first interstitial level shows one; leaving the next attempt
# within the next-show seconds does not. The app-open show at start counts as a show too.
cat > "$WORK/inter.txt" <<S
$SETUP
until scene LumoMyLevel
ad close
wait 15
press StartButton
until state Lose 60
wait 3.5
press LoseNextButton
dump
ad close
until scene LumoMyLevel
press StartButton
until state Lose 60
wait 3.5
press LoseNextButton
dump
S
out=$(run "$WORK/inter" "$WORK/inter.txt" $ADS) || fail "the interstitial script failed"
expect_eq "interstitial on leaving" "$(field 1 '(d["ads"]["showing"], "AdFullScreen" in d["active"])' <<<"$out")" "('interstitial', True)"
expect_eq "none within the next-show seconds" "$(field 2 'd["ads"]["showing"]' <<<"$out")" "None"

# Nothing to act on: the ad commands fail their line.
printf 'until scene LumoMyLevel\nad finish\n' > "$WORK/none.txt"
set +e
err=$(run "$WORK/none" "$WORK/none.txt" 2>&1 >/dev/null); status=$?
set -e
expect_eq "ad finish with nothing up" "$status" "3"
grep -q "no full-screen ad is showing" <<<"$err" || fail "no clear message: $err"
echo "ads and analytics ok"
