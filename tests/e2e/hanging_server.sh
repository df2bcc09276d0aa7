#!/usr/bin/env bash
# Servers that accept a connection and never answer cannot hold the game: a simulation reporting
# to one still exits by itself (its unsent report logged), and a headless run whose remote
# configuration comes from one reaches the game scene and quits. A run that hangs is stopped by
# `timeout` far beyond the promised bounds and fails here.
source "$(dirname "$0")/lib.sh"

hang=""
trap '[ -n "$hang" ] && kill "$hang" 2>/dev/null; rm -rf "$WORK"' EXIT
python3 -c '
import socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(64)
print(s.getsockname()[1], flush=True)
held = []
while True:
    held.append(s.accept()[0])   # accepted, read never, answered never
' >"$WORK/hang.port" &
hang=$!
for _ in $(seq 200); do [ -s "$WORK/hang.port" ] && break; sleep 0.05; done
port=$(cat "$WORK/hang.port")
[ -n "$port" ] || fail "the hanging server did not start"
SILENT="http://127.0.0.1:$port/"

rc=0
timeout 40 "$KESTREL" --headless --seed 2 --data-dir "$WORK/sim" --simulate --max-level 1 --max-test-run 1 \
  --sim-server "$SILENT" >"$WORK/sim.out" 2>"$WORK/sim.err" || rc=$?
expect_eq "simulation against a silent server: exit status" "$rc" 0
grep -q 'simulator reports still unsent at exit' "$WORK/sim.err" || fail "the unsent report is not logged"

printf 'until scene LumoMyLevel 60\ndump\nquit\n' >"$WORK/scene.txt"
rc=0
out=$(timeout 40 "$KESTREL" --headless --seed 2 --data-dir "$WORK/rc" --remote-config "${SILENT}config.json" \
  --script "$WORK/scene.txt" 2>"$WORK/rc.err") || rc=$?
expect_eq "run with a silent configuration server: exit status" "$rc" 0
expect_eq "the game scene is reached" "$(field 1 'd["scene"]' <<<"$out")" LumoMyLevel
grep -q 'has not answered within' "$WORK/rc.err" || fail "the silent request is not reported"
echo "hanging server ok"
