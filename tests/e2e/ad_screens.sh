#!/usr/bin/env bash
# The service layer's screens, drawn headless and probed: the splash with its bar, the banner strip
# under the game, and the cards of a rewarded ad and an interstitial over a dimmed game. Set
# KESTREL_SHOTS=DIR to keep the pictures.
source "$(dirname "$0")/lib.sh"
SHOTS=${KESTREL_SHOTS:-$WORK}
mkdir -p "$SHOTS"
cat > "$WORK/screens.txt" <<S
pref set CurrentLevel int 7
pref set tutoCheckPoint int 3
pref set PlayerPositions string
pref set EnemyPositions string
pref set IsLastRoundWin int 0
pref set ExtraCoinPopupChance float 0
pref set TryNewCharacterPopupChance float 0
pref set LevelBonusChance float 0
pref set LevelVideoBonusChance float 1
frames 40
screenshot $SHOTS/ads-1-splash.png
until scene LumoMyLevel
ad close
wait 0.5
screenshot $SHOTS/ads-2-banner.png
spawn friend 201 2
press StartButton
until state Win 60
wait 3.5
press WinClaim3xButton
wait 1
screenshot $SHOTS/ads-3-rewarded.png
ad close
wait 15
press WinNoThanksButton
frames 3
screenshot $SHOTS/ads-4-interstitial.png
dump
S
out=$(run "$WORK/data" "$WORK/screens.txt" --ad-network fill=1,load=1,watch=5) || fail "the screens script failed"
expect_eq "interstitial up at the last picture" "$(field 1 'd["ads"]["showing"]' <<<"$out")" "interstitial"
probe "$SHOTS/ads-1-splash.png" "sky-backdrop 0 0 1080 300 blue 0.9" "title 200 1050 880 1180 white 0.2"
# The banner's call to action is a green button on the strip at the bottom.
probe "$SHOTS/ads-2-banner.png" "banner-action 730 1800 1010 1880 green 0.5" "game-above 0 1750 1080 1768 green 0.5"
for f in ads-3-rewarded ads-4-interstitial; do
  probe "$SHOTS/$f.png" "card-action 300 1270 780 1390 green 0.6" "dimmed-margin 0 320 70 1700 dark 0.9" \
    "countdown 900 130 990 220 white 0.1"
done
echo "ad screens ok"
