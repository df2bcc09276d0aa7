#!/usr/bin/env python3
"""Kill trials: the game, headless, is killed with SIGKILL at random moments while it plays by script
and while it simulates; after every kill a fresh start must open the store, find each committed
action whole, and go on playing or simulating.

usage: kill_trials.py KESTREL KESTREL_RESULTS [--kills N] [--seed S]

Half of the kills land in scripted play. Every trial starts from the same prepared store; a
reference run of the same script, unkilled, dumps the store after every line, which gives every
state the store may hold between two actions. The store found after a kill must be one of them:
a purchase or a merge is in it with its coins, cost and army, or not at all. Play then goes on
with one more purchase.

The other half land in a simulation posting to a results server. After each kill the simulation's
stored progress must stay within its settings and never go back, and the next start goes on from
it. At the end the server holds at most one record for each level of each test run. Reports that
a killed process had not sent yet are lost with it; they are counted and printed, not failed.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

PROCESS_TIMEOUT = 120  # seconds; any start that takes longer is a fault
WATCHED = ("PlayerCoins", "PlayerPositions", "AttackerCoin", "ShooterCoin", "EnemyPositions", "CurrentLevel")

PREPARE = """pref set CurrentLevel int 5
pref set tutoCheckPoint int 3
until scene LumoMyLevel 30
pref set PlayerCoins float 100000
pref save
"""

# Purchases and merges, each line one action or a short wait between them.
PLAY = """until scene LumoMyLevel 30
press PopupFreeCharacterClose
press PopupExtraCoinsClose
press AttackerButtonCoin
frames 2
press AttackerButtonCoin
frames 2
press ShooterButtonCoin
frames 2
drag 0 1
frames 2
press NewCharAnimationMenu
frames 1
press PopupNewCharacterUnlockedClose
wait 1
press AttackerButtonCoin
frames 2
press ShooterButtonCoin
frames 2
press AttackerButtonCoin
frames 2
drag 4 5
frames 2
press NewCharAnimationMenu
frames 1
press PopupNewCharacterUnlockedClose
wait 1
press ShooterButtonCoin
frames 2
press AttackerButtonCoin
frames 2
"""

GO_ON = """until scene LumoMyLevel 30
press PopupFreeCharacterClose
press PopupExtraCoinsClose
press AttackerButtonCoin
frames 2
dump
"""


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


class Game:
    def __init__(self, binary, work):
        self.binary = binary
        self.work = work
        # The shipped configuration without full-screen ads, which would cover the buttons.
        with open(os.path.join(ASSETS, "remote-config.json")) as f:
            config = json.load(f)
        config.update({"ns_ad_appopenad_enabled": "0", "ns_ad_interstitial_enabled": "0"})
        self.config = os.path.join(work, "remote-config.json")
        with open(self.config, "w") as f:
            json.dump(config, f)

    def args(self, data, *extra):
        return [self.binary, "--headless", "--seed", "3", "--data-dir", data, "--remote-config", self.config, *extra]

    def script(self, name, text):
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def run(self, data, script):
        """Runs a script to its end; returns the dumps it printed."""
        done = subprocess.run(self.args(data, "--script", script), capture_output=True, text=True,
                              timeout=PROCESS_TIMEOUT)
        if done.returncode != 0:
            fail("a start on %s ended with %d:\n%s" % (data, done.returncode, done.stderr[-3000:]))
        if "moved aside" in done.stderr or "could not be opened" in done.stderr:
            fail("the store in %s did not open after a kill:\n%s" % (data, done.stderr[-3000:]))
        return [json.loads(line) for line in done.stdout.splitlines() if line.startswith("{")]

    def stored(self, data):
        """The store's values as the next start finds them."""
        return self.run(data, self.script("dump.txt", "dump\n"))[0]["prefs"]

    def start(self, data, *extra, stdout=subprocess.DEVNULL):
        return subprocess.Popen(self.args(data, *extra), stdout=stdout, stderr=subprocess.DEVNULL)


def watched(prefs):
    return json.dumps({key: prefs.get(key) for key in WATCHED}, sort_keys=True)


def kill_after(process, seconds):
    """Kills the process after the given time unless it ended before; true when the kill landed."""
    try:
        process.wait(timeout=seconds)
        return False
    except subprocess.TimeoutExpired:
        process.send_signal(signal.SIGKILL)
        process.wait(timeout=PROCESS_TIMEOUT)
        return True


def play_trials(game, kills, rng):
    prepared = os.path.join(game.work, "prepared")
    game.run(prepared, game.script("prepare.txt", PREPARE))
    initial = watched(game.stored(prepared))

    # The reference: the same script, unkilled, with the store dumped after every line.
    reference = os.path.join(game.work, "reference")
    shutil.copytree(prepared, reference)
    lines = PLAY.strip().split("\n")
    dumps = game.run(reference, game.script("reference.txt", "".join(l + "\ndump\n" for l in lines)))
    states = {initial} | {watched(d["prefs"]) for d in dumps}
    if len(states) < 6:
        fail("the reference run went through only %d stored states; its actions did not happen" % len(states))
    play = game.script("play.txt", PLAY)
    go_on = game.script("go_on.txt", GO_ON)
    # How long the script takes unkilled, start-up included: the kills land anywhere in it.
    timing = os.path.join(game.work, "timing")
    shutil.copytree(prepared, timing)
    started = time.monotonic()
    game.run(timing, play)
    whole_run = time.monotonic() - started
    shutil.rmtree(timing)

    landed = 0
    seen = set()
    for trial in range(kills * 6):
        if landed == kills:
            break
        data = os.path.join(game.work, "play-%d" % trial)
        shutil.copytree(prepared, data)
        started = time.monotonic()
        process = game.start(data, "--script", play)
        if not kill_after(process, rng.uniform(0.1, 1.0) * whole_run):
            # The run ended first: the machine is faster now than when it was timed.
            whole_run = min(whole_run, time.monotonic() - started)
            shutil.rmtree(data)
            continue
        landed += 1
        state = watched(game.stored(data))
        if state not in states:
            fail("after kill %d the store holds a state no whole action leads to:\n%s" % (landed, state))
        seen.add(state)
        after = game.run(data, go_on)[-1]["prefs"]
        if watched(after) == state and after.get("PlayerCoins") == json.loads(state).get("PlayerCoins"):
            fail("after kill %d play did not go on: one more purchase changed nothing" % landed)
        shutil.rmtree(data)
    return landed, len(seen), len(states)


def free_results_server(results, work):
    out = open(os.path.join(work, "results.out"), "w+")
    server = subprocess.Popen([results, "--listen", "127.0.0.1:0", "--db", os.path.join(work, "results.sqlite")],
                              stdout=out, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        out.seek(0)
        for line in out.read().splitlines():
            if line.startswith("kestrel-results: listening on "):
                return server, line.split()[-1]
        if server.poll() is not None:
            fail("the results server did not start")
        time.sleep(0.02)
    fail("the results server printed no address")


def simulate_trials(game, results, kills, rng):
    server, url = free_results_server(results, game.work)
    try:
        max_level, max_run = 15, 3
        landed = simulations = lost = 0
        data = None
        last = 0
        printed = set()
        while landed < kills:
            if data is None:
                simulations += 1
                data = os.path.join(game.work, "simulation-%d" % simulations)
                last = 0
            out_path = os.path.join(game.work, "simulation.out")
            with open(out_path, "w") as out:
                process = game.start(data, "--simulate", "--max-level", str(max_level), "--max-test-run", str(max_run),
                                     "--sim-server", url, stdout=out)
                killed = kill_after(process, rng.uniform(0.15, 0.9))
            with open(out_path) as out:
                won = [line for line in out.read().splitlines() if line.startswith("w ")]
            prefs = game.stored(data)
            if not killed:
                if process.returncode != 0:
                    fail("an unkilled simulation start ended with %d" % process.returncode)
                if prefs.get("isSimulationRunning", 0) != 0:
                    fail("a simulation that ended by itself is still marked running")
                data = None
                continue
            landed += 1
            printed.update((prefs.get("TestRunId"), line) for line in won)
            if prefs.get("isSimulationRunning", 0) == 0:
                data = None  # the kill came after the simulation stored its end
                continue
            test_run, level = prefs.get("TestRun", 1), prefs.get("CurrentLevel", 1)
            if not (1 <= test_run <= max_run and 1 <= level <= max_level):
                fail("after kill %d the progress is test run %s level %s, outside the settings" % (landed, test_run, level))
            now = test_run * 1000 + level
            if now < last:
                fail("after kill %d the progress went back from %d to %d" % (landed, last, now))
            last = now
        with urllib.request.urlopen(url + "runs.csv", timeout=30) as answer:
            rows = answer.read().decode().split("\r\n")[1:]
        keys = [tuple(row.split(",")[:3]) for row in rows if row]
        if len(keys) != len(set(keys)):
            fail("the server holds a level of a test run more than once")
        delivered = set(keys)
        for run_id, line in printed:
            fields = dict(part.split("=", 1) for part in line.split() if "=" in part)
            if (run_id, fields.get("R"), fields.get("L")) not in delivered:
                lost += 1
        return landed, simulations, lost, len(keys)
    finally:
        server.send_signal(signal.SIGTERM)
        server.wait(timeout=30)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("kestrel")
    parser.add_argument("results")
    parser.add_argument("--kills", type=int, default=100)
    parser.add_argument("--seed", type=int, default=None, help="the kill moments' seed (default: from the clock)")
    options = parser.parse_args()
    seed = options.seed if options.seed is not None else int(time.time())
    rng = random.Random(seed)
    work = tempfile.mkdtemp(prefix="kestrel-kill-")
    try:
        game = Game(options.kestrel, work)
        play, seen, states = play_trials(game, options.kills // 2, rng)
        sim, simulations, lost, records = simulate_trials(game, options.results, options.kills - options.kills // 2, rng)
        print("kill trials (seed %d): %d kills in play, none lost an action or broke the store (%d of the %d "
              "stored states between actions found); %d kills in %d simulations, %d records delivered, %d reports "
              "of killed processes lost unsent" % (seed, play, seen, states, sim, simulations, records, lost))
        if play < options.kills // 2:
            fail("only %d of %d kills in play landed before the script ended" % (play, options.kills // 2))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
