# Helpers for the black-box scripts: run the game headless on a script, read fields of dumps.
set -euo pipefail
KESTREL=${1:?usage: $0 path/to/kestrel}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

# run DATADIR SCRIPT [extra args...]: prints the dump lines; the exit status is the game's.
run() {
  local data=$1 script=$2; shift 2
  "$KESTREL" --headless --seed 1 --data-dir "$data" --script "$script" "$@"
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
