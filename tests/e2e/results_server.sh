#!/usr/bin/env bash
# The results server as a black box: its command line, a report posted the way a device with
# decimal commas sends it, a killed and restarted server that still has every acknowledged record,
# a clean stop on SIGTERM, and HTTPS with a certificate of its own.
source "$(dirname "$0")/lib.sh"
RESULTS="$(dirname "$KESTREL")/kestrel-results"
[ -x "$RESULTS" ] || fail "no results server at $RESULTS (build the kestrel-results target)"
SAVE=webgl/GameSimulator/saveWin.php

server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$WORK"' EXIT

# start NAME ARGS...: the server on a free port; sets server (its pid) and URL.
start() {
  start_results_server "$@"
  server=$RESULTS_PID
}

# post URL FORM: prints the HTTP status and the answer's body.
post() {
  curl -sk -o "$WORK/answer" -w '%{http_code}' -H 'Content-Type: application/x-www-form-urlencoded' \
    --data-binary "$2" "$1$SAVE"
  printf ' %s' "$(cat "$WORK/answer")"
}

FORM='TestRunId=T314159&testRun=2&level=7&FriendHealth=1234%2C5&EnemyHealth=1%2C5E%2B07&trialNumber=3'
FORM+='&levelDuration=41&UnlockedPlayers=4&PlayerCoins=123%2C4&PlayerUnit=3&MaxLevel=200&MaxTestRun=25'
FORM+='&FastForwardSpeed=2&BuyAttackerChance=0%2C9&BuyShooterChance=0%2C9&MergeChance=0%2C9&MoveChance=0%2C9'
FORM+='&NextRequireFactor=1%2C2&NextPlayerFactor=2%2C2&EnemyHealthMode=1&NextLevelEnemyHealthFactor=1%2C1'
FORM+='&NextLevelEnemyHealthVariant=0%2C05&EnemyHealthAdjustFactor=1&LevelBonusChance=0%2C1&levelBonusMultiply=2'
FORM+='&DefaultShooterHealth=100&DefaultShooterAttack=10&DefaultShooterCoin=100&DefaultAttackerHealth=200'
FORM+='&DefaultAttackerAttack=20&DefaultAttackerCoin=500'
ROW='T314159,2,7,1234.5,15000000,3,41,4,123.4,3,200,25,2,0.9,0.9,0.9,0.9,1.2,2.2,1,1.1,0.05,1,0.1,2,100,10,100,200,20,500,'

# Command line: help, and bad arguments with exit status 2 and a message naming the problem.
grep -q -- '--listen ADDR:PORT' <<<"$("$RESULTS" --help)" || fail "--help does not describe --listen"
for args in "--listen nowhere" "--listen 127.0.0.1:70000" "--db" "--cert $WORK/none.pem --key $WORK/none.pem" \
    "--cert $0" "--frobnicate"; do
  rc=0
  # shellcheck disable=SC2086
  "$RESULTS" $args 2>"$WORK/usage.err" >/dev/null || rc=$?
  expect_eq "exit status for '$args'" "$rc" 2
  grep -q '^kestrel-results: ' "$WORK/usage.err" || fail "no message for '$args'"
done

# A report is answered only once stored; a bad one is refused and leaves nothing behind.
start first --db "$WORK/results.sqlite"
expect_eq "good report" "$(post "$URL" "$FORM")" "200 OK"
expect_eq "bad report" "$(post "$URL" "${FORM/level=7/level=x}")" "400 field level: not a whole number: 'x'"

# Killed without warning and started again on the same file: the record is there.
disown "$server"  # no "Killed" notice from the shell
kill -9 "$server"
for _ in $(seq 200); do kill -0 "$server" 2>/dev/null || break; sleep 0.05; done
start second --db "$WORK/results.sqlite"
port=${URL##*:}; port=${port%/}
rc=0
timeout 10 "$RESULTS" --listen "127.0.0.1:$port" --db "$WORK/other.sqlite" 2>/dev/null >&2 || rc=$?
expect_eq "a second server on the same port" "$rc" 1
csv=$(curl -s "${URL}runs.csv")
expect_eq "records after the restart" "$(grep -c '^T314159,' <<<"$csv")" 1
grep -q "^$ROW" <<<"$csv" || fail "stored row differs: $(sed -n 2p <<<"$csv")"
page=$(curl -s "$URL")
grep -q '<h2>Simulation T314159</h2>' <<<"$page" || fail "the page does not show the run"
grep -q '<svg' <<<"$page" || fail "the page has no chart"

# SIGTERM: a clean stop with status 0.
kill -TERM "$server"
rc=0
wait "$server" || rc=$?
server=""
expect_eq "exit status after SIGTERM" "$rc" 0

# HTTPS with a self-signed certificate.
openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 \
  -keyout "$WORK/key.pem" -out "$WORK/cert.pem" 2>/dev/null
start tls --db "$WORK/tls.sqlite" --cert "$WORK/cert.pem" --key "$WORK/key.pem"
[[ $URL == https://* ]] || fail "TLS server announces $URL"
expect_eq "report over https" "$(post "$URL" "$FORM")" "200 OK"
expect_eq "records over https" "$(curl -sk "${URL}runs.csv" | grep -c '^T314159,')" 1
echo "results server ok"
