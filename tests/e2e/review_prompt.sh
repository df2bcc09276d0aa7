#!/usr/bin/env bash
# A won level at or above FirstRateUsLevel asks the store for a review when both remote thresholds
# are 0, and stores the time of the request; with the start threshold above the starts counted it
# asks nothing; a failing store is logged with its error code's name.
source "$(dirname "$0")/lib.sh"
python3 - "$WORK" <<'PY'
import json, sys
base = {"UseLocalGameBalance": "1", "ns_rate_app_started_number": "0", "ns_rate_next_show_sec": "0",
        "ns_game_cross_promotion_json_multi": "{}"}
json.dump(base, open(sys.argv[1] + "/zero.json", "w"))
base["ns_rate_app_started_number"] = "5"
json.dump(base, open(sys.argv[1] + "/five.json", "w"))
PY
# Level 5 with no enemy army: the first check of the battle wins it.
cat > "$WORK/win.txt" <<'S'
pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
pref set EnemyPositions string ""
pref set IsLastRoundWin int 0
until scene LumoMyLevel
dump
press StartButton
until state Win 30
frames 2
dump
S
out=$(run "$WORK/data" "$WORK/win.txt" --remote-config "$WORK/zero.json")
expect_eq "no request before the win" "$(field 1 'd["review"]["requests"]' <<<"$out")" "0"
expect_eq "one start counted" "$(field 1 'd["review"]["appStartedNumber"]' <<<"$out")" "1"
expect_eq "won" "$(field 2 'd["state"]' <<<"$out")" "Win"
expect_eq "review requested" "$(field 2 'd["review"]["requests"]' <<<"$out")" "1"
expect_eq "request time stored" \
  "$(field 2 'd["review"]["lastRequestTime"] == d["prefs"]["toviksdk_review_last_request_time"] == d["prefs"]["LastWinTime"]' <<<"$out")" "True"
grep -q "Review: the review dialog of flow 1 would show now" "$WORK/data/kestrel.log" || fail "the flow was not launched"

# Start threshold 5 on the second start: nothing is asked and the stored time stays 0.
out=$(run "$WORK/data5" "$WORK/win.txt" --remote-config "$WORK/five.json")
expect_eq "threshold not reached" "$(field 2 'd["review"]["requests"]' <<<"$out")" "0"
expect_eq "time unchanged" "$(field 2 'd["review"]["lastRequestTime"]' <<<"$out")" "0"

# A store that fails: the request is made, its time stored, and the failure logged by name.
out=$(run "$WORK/fail" "$WORK/win.txt" --remote-config "$WORK/zero.json" --review-service fail=ErrorRequestingFlow)
expect_eq "failed request counted" "$(field 2 'd["review"]["requests"]' <<<"$out")" "1"
grep -q "RequestReview fail with ErrorRequestingFlow" "$WORK/fail/kestrel.log" || fail "the failure was not logged"

# In the window the flow is a dialog: five stars and "Not now"; the choice is logged and closes it.
if command -v xvfb-run >/dev/null; then
  { cat "$WORK/win.txt"; printf 'screenshot %s\npress ReviewStar4\nframes 2\ndump\n' "$WORK/review.png"; } > "$WORK/window.txt"
  out=$(xvfb-run -a "$KESTREL" --seed 1 --ad-network fill=0 --data-dir "$WORK/window" --remote-config "$WORK/zero.json" \
    --script "$WORK/window.txt" 2>"$WORK/window.err")
  expect_eq "dialog shown" "$(field 2 '"ReviewStar4" in d["active"] and "ReviewNotNow" in d["active"]' <<<"$out")" "True"
  expect_eq "dialog closed" "$(field 3 '"ReviewDialog" in d["active"]' <<<"$out")" "False"
  grep -q "Review: flow 1 rated 4 of 5 stars" "$WORK/window/kestrel.log" || fail "the choice was not logged"
  probe "$WORK/review.png" "dialog 140 640 940 700 white 0.5" "stars 160 900 920 1000 gold 0.2" \
    || fail "the review dialog does not look as it should"
fi

"$KESTREL" --headless --review-service fail=Nope >/dev/null 2>"$WORK/bad.err" && fail "a bad setting was accepted"
grep -q "StoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow" "$WORK/bad.err" || fail "no helpful message: $(cat "$WORK/bad.err")"
echo "review prompt ok"
