#!/usr/bin/env bash
# Network faults: a remote configuration source that is refused, answers after 35 s, drips bytes,
# closes mid-body or sends garbage; a results server that is down, answers 500 or never answers; a
# video server that closes mid-download or stops sending. Play goes on in every case, the
# activated values stay whole, no part of a video is left where it would be taken for the whole,
# each fault that shows while the game runs is logged once with its reason (a download still
# waiting at exit is dropped), and every start ends within a bound.
source "$(dirname "$0")/lib.sh"

faults=""
trap '[ -n "$faults" ] && kill "$faults" 2>/dev/null; rm -rf "$WORK"' EXIT
BOUND=150  # seconds; every start below must end well within it

# The fault server: one misbehaviour per path, on a free port it prints.
cat >"$WORK/faults.py" <<'PY'
import http.server, socketserver, sys, time

class Faults(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def answer(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
    def do_GET(self):
        if self.path == "/slow":
            time.sleep(35)
            self.answer(200, b'{"a":"slow"}')
        elif self.path == "/drip":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            for _ in range(200):
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(0.5)
        elif self.path == "/cut":
            self.answer(200, b'{"a":"cu', length=1000)
            self.close_connection = True
        elif self.path == "/garbage":
            self.answer(200, b"\x00\xff<html>not a document")
        elif self.path == "/video/cut.mp4":
            self.answer(200, b"\x00" * 50000, length=200000)
            self.close_connection = True
        elif self.path == "/video/chunked.mp4":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            self.wfile.write(b"%x\r\n%s\r\n" % (50000, b"\x00" * 50000))
            self.wfile.flush()
            self.close_connection = True
        elif self.path == "/video/stall.mp4":
            self.send_response(200)
            self.send_header("Content-Length", "200000")
            self.end_headers()
            self.wfile.write(b"\x00" * 50000)
            self.wfile.flush()
            time.sleep(120)
        else:
            self.answer(404, b"{}")
    def do_POST(self):
        self.rfile.read(int(self.headers.get("Content-Length", "0")))
        if self.path.startswith("/error/"):
            self.answer(500, b"broken")
        elif self.path.startswith("/hang/"):
            time.sleep(120)
        else:
            self.answer(404, b"{}")

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True

server = Server(("127.0.0.1", 0), Faults)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
python3 "$WORK/faults.py" >"$WORK/faults.port" 2>/dev/null &
faults=$!
for _ in $(seq 100); do [ -s "$WORK/faults.port" ] && break; sleep 0.05; done
port=$(cat "$WORK/faults.port")
[ -n "$port" ] || fail "the fault server did not start"
closed=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')

# Values activated from a good document, which every fault below must leave as they are.
printf '{"UseLocalGameBalance":"1","Marker":"kept"}' >"$WORK/good.json"
printf 'until scene LumoMyLevel 120\nframes 10\ndump\n' >"$WORK/play.txt"
run "$WORK/base" "$WORK/play.txt" --remote-config "$WORK/good.json" >/dev/null 2>&1 || fail "the run with a good source failed"
active="$WORK/base/remote-config-active.json"
[ -f "$active" ] || fail "no activated values to keep"

# play_against NAME SOURCE: one bounded start of the play script with that remote source, in the
# background, its exit status and seconds written to NAME.status.
play_against() {
  local name=$1 source=$2
  (
    start=$SECONDS
    rc=0
    timeout "$BOUND" "$KESTREL" --headless --seed 1 --data-dir "$WORK/$name" --script "$WORK/play.txt" \
      --remote-config "$source" >"$WORK/$name.out" 2>"$WORK/$name.err" || rc=$?
    echo "$rc $((SECONDS - start))" >"$WORK/$name.status"
  ) &
}

# remote_case NAME ADDRESS REASON: one start against a failing source, in the background.
remote_case() {
  local name=$1 address=$2 reason=$3
  cp -r "$WORK/base" "$WORK/$name"
  play_against "$name" "$address"
  cases+=("$name|$address|$reason")
}
cases=()
remote_case refused "http://127.0.0.1:$closed/config" "onnect"
# A source that has not answered when the splash stops waiting is reported by the splash; the
# transfer is dropped at exit.
remote_case slow "http://127.0.0.1:$port/slow" "Remote Config Timeout"
remote_case drip "http://127.0.0.1:$port/drip" "Remote Config Timeout"
remote_case cut "http://127.0.0.1:$port/cut" "transfer closed"
remote_case garbage "http://127.0.0.1:$port/garbage" "not valid JSON"

# The simulator against a results server that is down, answers 500, or never answers.
sim_case() {
  local name=$1 address=$2
  (
    start=$SECONDS
    rc=0
    timeout "$BOUND" "$KESTREL" --headless --seed 1 --data-dir "$WORK/$name" --simulate --max-level 3 \
      --max-test-run 1 --sim-server "$address" >"$WORK/$name.out" 2>"$WORK/$name.err" || rc=$?
    echo "$rc $((SECONDS - start))" >"$WORK/$name.status"
  ) &
}
sim_case down "http://127.0.0.1:$closed/"
sim_case error "http://127.0.0.1:$port/error/"
sim_case hang "http://127.0.0.1:$port/hang/"
# The cross-promotion panel against a video server that closes the connection part way through
# the video, once with its length announced and once in chunks, and against one that stops
# sending part way (the download is still under way when the script ends; it is dropped at exit).
video_case() {
  local name=$1 address=$2
  python3 -c 'import json, sys
items = {"Items": [{"gameName": "Other", "videoUrl": sys.argv[2], "clickUrl": "https://store.example/other",
                    "identifier": "com.example.other", "weight": "10"}]}
json.dump({"UseLocalGameBalance": "1", "ns_game_cross_promotion_json_multi": json.dumps(items)}, open(sys.argv[1], "w"))' \
    "$WORK/$name.json" "$address"
  play_against "$name" "$WORK/$name.json"
  videos+=("$name|$address")
}
videos=()
video_case video_cut "http://127.0.0.1:$port/video/cut.mp4"
video_case video_chunked "http://127.0.0.1:$port/video/chunked.mp4"
video_case video_stall "http://127.0.0.1:$port/video/stall.mp4"
wait_cases() { while [ "$(ls "$WORK"/*.status 2>/dev/null | wc -l)" -lt 11 ]; do sleep 0.2; done; }
wait_cases

for entry in "${cases[@]}"; do
  IFS='|' read -r name address reason <<<"$entry"
  read -r rc took <"$WORK/$name.status"
  expect_eq "$name: exit status (after ${took} s)" "$rc" 0
  expect_eq "$name: play went on to the game scene" "$(field 1 'd["scene"]' <"$WORK/$name.out")" "LumoMyLevel"
  pattern="fetch from $address failed"
  [ "$reason" = "Remote Config Timeout" ] && pattern="$reason"
  expect_eq "$name: lines about the fault" "$(grep -c -- "$pattern" "$WORK/$name.err" || true)" 1
  grep -- "$pattern" "$WORK/$name.err" | grep -q -- "$reason" || \
    fail "$name: the fault's reason '$reason' is not given: $(grep -e "fetch from" -e "Timeout" "$WORK/$name.err")"
  cmp -s "$active" "$WORK/$name/remote-config-active.json" || fail "$name: the activated values changed"
done

for entry in "${videos[@]}"; do
  IFS='|' read -r name address <<<"$entry"
  read -r rc took <"$WORK/$name.status"
  expect_eq "$name: exit status (after ${took} s)" "$rc" 0
  expect_eq "$name: play went on to the game scene" "$(field 1 'd["scene"]' <"$WORK/$name.out")" "LumoMyLevel"
  file=${address##*/}
  [ -e "$WORK/$name/$file" ] && fail "$name: part of the video was left as $file"
  [ -e "$WORK/$name/$file.part" ] && fail "$name: part of the video was left as $file.part"
  if [ "$name" = video_stall ]; then
    expect_eq "$name: the panel" "$(field 1 'd["crossPromotion"]["state"]' <"$WORK/$name.out")" "downloading"
    continue
  fi
  expect_eq "$name: the panel" "$(field 1 'd["crossPromotion"]["state"]' <"$WORK/$name.out")" "disabled"
  pattern="video download from $address failed"
  expect_eq "$name: lines about the fault" "$(grep -c -- "$pattern" "$WORK/$name.err" || true)" 1
  grep -- "$pattern" "$WORK/$name.err" | grep -q "transfer closed" || \
    fail "$name: the fault's reason is not given: $(grep -i -e video -e promotion "$WORK/$name.err")"
done

for name in down error hang; do
  read -r rc took <"$WORK/$name.status"
  expect_eq "$name: exit status (after ${took} s)" "$rc" 0
  expect_eq "$name: levels won" "$(grep -c '^w ' "$WORK/$name.out" || true)" 3
done
for name in down error; do
  expect_eq "$name: lines about unstored reports" "$(grep -c 'a report was not stored' "$WORK/$name.err" || true)" 1
done
grep -q "500" <(grep 'a report was not stored' "$WORK/error.err") || fail "error: the status is not given"
grep -Eq "still unsent at exit|a report was not stored" "$WORK/hang.err" || fail "hang: the reports' fate is not logged"
echo "network faults ok ($(for n in refused slow drip cut garbage down error hang video_cut video_chunked video_stall; do printf '%s %ss ' "$n" "$(cut -d' ' -f2 "$WORK/$n.status")"; done))"
