#!/usr/bin/env bash
# The cross-promotion panel against a video served on 127.0.0.1: it downloads the video once into
# the data folder, plays it with its frames counting up, shows a video picture on the start screen,
# plays the stored file on the next start without asking the server, and a press records the
# entry's page among the opened addresses. A list naming only the app itself leaves it disabled.
source "$(dirname "$0")/lib.sh"
MAKE_VIDEO="$(dirname "$KESTREL")/kestrel-test-video"
[ -x "$MAKE_VIDEO" ] || fail "no video maker at $MAKE_VIDEO (build the kestrel-test-video target)"
mkdir -p "$WORK/www"
"$MAKE_VIDEO" "$WORK/www/promo.mp4" 90

start_file_server "$WORK/www"
trap 'stop_file_server; [ -n "${KEEP:-}" ] && cp "$WORK"/*.png "$KEEP"/; rm -rf "$WORK"' EXIT

config() {  # config FILE IDENTIFIER
  python3 - "$1" "$2" "$FILES_URL" <<'PY'
import json, sys
path, identifier, base = sys.argv[1:]
items = {"Items": [{"gameName": "Other", "videoName": "promo.mp4",
                    "videoUrl": base + "promo.mp4",
                    "clickUrl": "https://store.example/other", "identifier": identifier, "weight": "10"}]}
json.dump({"UseLocalGameBalance": "1", "ns_game_cross_promotion_json_multi": json.dumps(items)}, open(path, "w"))
PY
}
config "$WORK/other.json" com.example.other
config "$WORK/self.json" com.tovik.kestrel
downloads() { grep -c '"GET /promo.mp4' "$WORK/files.log" || true; }

cat > "$WORK/play.txt" <<S
pref set tutoCheckPoint int 3
until scene LumoMyLevel
frames 20
dump
frames 30
dump
screenshot $WORK/panel.png
press OnClicked
dump
S
out=$(run "$WORK/data" "$WORK/play.txt" --remote-config "$WORK/other.json")
expect_eq "state" "$(field 1 'd["crossPromotion"]["state"]' <<<"$out")" "playing"
expect_eq "entry" "$(field 1 'd["crossPromotion"]["identifier"]' <<<"$out")" "com.example.other"
expect_eq "file" "$(field 1 'd["crossPromotion"]["file"]' <<<"$out")" "promo.mp4"
first=$(field 1 'd["crossPromotion"]["frames"]' <<<"$out")
second=$(field 2 'd["crossPromotion"]["frames"]' <<<"$out")
[ "$first" -gt 0 ] && [ "$second" -gt "$first" ] || fail "frames do not count up: $first then $second"
cmp -s "$WORK/www/promo.mp4" "$WORK/data/promo.mp4" || fail "the stored video is not the served one"
expect_eq "downloads" "$(downloads)" "1"
expect_eq "opened on press" "$(field 3 'd["openedUrls"]' <<<"$out")" "['https://store.example/other']"
expect_eq "nothing opened before" "$(field 2 'd["openedUrls"]' <<<"$out")" "[]"
# The tile covers no other button of the start screen.
overlaps=$(field 2 '[n for n, r in d["rects"].items() if n != "CrossPromotionPanel" and r[0] < 610 + 290 and 610 < r[0] + r[2] and r[1] < 165 + 210 and 165 < r[1] + r[3]]' <<<"$out")
expect_eq "buttons under the tile" "$overlaps" "[]"
# The tile shows the video's picture of that frame (the test video cycles red, green, blue) inside
# its gold frame.
kind=$(python3 -c 'import sys; print(["team_red", "green", "bar_blue"][(int(sys.argv[1]) - 1) % 3])' "$second")
probe "$WORK/panel.png" "frame 630 167 880 173 gold 0.6" "video 630 205 880 295 $kind 0.8" \
  || fail "the panel does not show its frame and a video picture"

# The second start plays the stored file and asks the server nothing.
out=$(run "$WORK/data" "$WORK/play.txt" --remote-config "$WORK/other.json")
expect_eq "second start" "$(field 1 'd["crossPromotion"]["state"]' <<<"$out")" "playing"
expect_eq "no second download" "$(downloads)" "1"

# The app's own entry is never chosen.
grep -v '^press' "$WORK/play.txt" | sed 's/panel.png/disabled.png/' > "$WORK/look.txt"
out=$(run "$WORK/self" "$WORK/look.txt" --remote-config "$WORK/self.json")
expect_eq "own entry" "$(field 1 'd["crossPromotion"]["state"]' <<<"$out")" "disabled"
expect_eq "own entry file" "$(field 1 'd["crossPromotion"]["file"]' <<<"$out")" "None"
expect_eq "still one download" "$(downloads)" "1"
[ -e "$WORK/self/promo.mp4" ] && fail "a disabled panel downloaded its video"
echo "cross promotion ok"
