# Helpers for the black-box scripts: run the game headless on a script, read fields of dumps.
set -euo pipefail
KESTREL=${1:?usage: $0 path/to/kestrel}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# run DATADIR SCRIPT [extra args...]: prints the dump lines; the exit status is the game's. The ad
# network fills nothing unless the extra arguments say otherwise (a later --ad-network wins), so
# scripts about the game itself see no ad take their touches.
run() {
  local data=$1 script=$2; shift 2
  "$KESTREL" --headless --seed 1 --data-dir "$data" --script "$script" --ad-network fill=0 "$@"
}

# field N EXPR < dumps: evaluates the Python expression EXPR on dump line N (1-based; d is the dump).
field() {
  python3 -c '
import json, sys
n, expr = int(sys.argv[1]), sys.argv[2]
lines = [l for l in sys.stdin.read().splitlines() if l.startswith("{")]
d = json.loads(lines[n - 1])
print(eval(expr))
' "$@"
}

expect_eq() {  # expect_eq WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

# start_results_server NAME ARGS...: starts build/bin/kestrel-results (beside the game binary) on a
# free port with the given extra arguments; sets RESULTS_PID and URL (its address, ending in "/").
# Its output goes to $WORK/NAME.out and .err.
start_results_server() {
  local name=$1; shift
  local results
  results="$(dirname "$KESTREL")/kestrel-results"
  [ -x "$results" ] || fail "no results server at $results (build the kestrel-results target)"
  : >"$WORK/$name.out"  # exists before the server starts, so the first read below cannot miss it
  "$results" --listen 127.0.0.1:0 "$@" >"$WORK/$name.out" 2>"$WORK/$name.err" &
  RESULTS_PID=$!
  URL=""
  for _ in $(seq 200); do
    URL=$(sed -n 's/^kestrel-results: listening on //p' "$WORK/$name.out")
    [ -n "$URL" ] && return
    kill -0 "$RESULTS_PID" 2>/dev/null || fail "$name did not start: $(cat "$WORK/$name.err")"
    sleep 0.05
  done
  fail "$name printed no listening line"
}

# start_file_server DIR: serves DIR over HTTP on a port the system picks; sets FILES_PID and
# FILES_URL (its address, ending in "/"). Its request log (one line per request) goes to
# $WORK/files.log. The server is stopped by stop_file_server.
start_file_server() {
  : >"$WORK/files.out"
  (cd "$1" && exec python3 -u -m http.server 0 --bind 127.0.0.1 >"$WORK/files.out" 2>"$WORK/files.log") &
  FILES_PID=$!
  FILES_URL=""
  for _ in $(seq 200); do
    FILES_URL=$(sed -n 's|^Serving HTTP on .*(\(http://[^)]*/\)).*|\1|p' "$WORK/files.out")
    [ -n "$FILES_URL" ] && return
    kill -0 "$FILES_PID" 2>/dev/null || fail "file server did not start"
    sleep 0.05
  done
  fail "file server printed no address"
}

stop_file_server() {
  kill "$FILES_PID" 2>/dev/null || true
}

# probe PNG CHECK...: each CHECK is "NAME X0 Y0 X1 Y1 KIND MIN": at least MIN (a fraction) of the
# pixels in the box are of the KIND (green, blue, team_blue, team_red, bar_blue,
# bar_red, gold, sky, dark, white).
probe() {
  python3 - "$@" <<'PY'
import struct, sys, zlib
path, checks = sys.argv[1], sys.argv[2:]
data = open(path, "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat, w, h = 8, b"", 0, 0
while pos < len(data):
    n, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + n]
    if kind == b"IHDR":
        w, h = struct.unpack(">II", body[:8])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + n
assert (w, h) == (1080, 1920), f"size {w}x{h}"
raw, stride = zlib.decompress(idat), w * 3
rows, prev = [], bytearray(stride)
for y in range(h):
    f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for i in range(stride):
        left = line[i - 3] if i >= 3 else 0
        up, ul = prev[i], prev[i - 3] if i >= 3 else 0
        if f == 1: line[i] = (line[i] + left) & 255
        elif f == 2: line[i] = (line[i] + up) & 255
        elif f == 3: line[i] = (line[i] + (left + up) // 2) & 255
        elif f == 4:
            p = left + up - ul; pa, pb, pc = abs(p - left), abs(p - up), abs(p - ul)
            line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else ul)) & 255
    rows.append(line); prev = line
kinds = {
    "green": lambda r, g, b: g > r + 40 and g > b + 40,
    "blue": lambda r, g, b: b > r + 60 and b > g + 20,
    "team_blue": lambda r, g, b: b > 200 and r < 110 and 90 < g < 170,
    "team_red": lambda r, g, b: r > 200 and g < 110 and b < 110,
    "bar_blue": lambda r, g, b: b > 200 and r < 140 and g < 140,
    "bar_red": lambda r, g, b: r > 200 and g < 140 and b < 140,
    "gold": lambda r, g, b: r > 220 and 150 < g < 225 and b < 110,
    "sky": lambda r, g, b: b > 200 and b > r + 40,
    "dark": lambda r, g, b: max(r, g, b) < 110,
    "white": lambda r, g, b: min(r, g, b) > 225,
}
failed = False
for c in checks:
    name, x0, y0, x1, y1, kind, need = c.split()
    x0, y0, x1, y1, need = int(x0), int(y0), int(x1), int(y1), float(need)
    test, hits, total = kinds[kind], 0, 0
    for y in range(y0, y1, 2):
        line = rows[y]
        for x in range(x0, x1, 2):
            total += 1
            hits += test(line[3 * x], line[3 * x + 1], line[3 * x + 2])
    share = hits / total
    if share < need:
        print(f"{path}: {name}: {share:.3f} of the box is {kind}, wanted at least {need}", file=sys.stderr)
        failed = True
sys.exit(1 if failed else 0)
PY
}
