#!/usr/bin/env python3
"""Kills the real game at random moments of real play and judges each store
against the last commit.

Each round runs the game headless on one data folder that persists across
rounds (progress accumulates, as a player's does): a title session (the
first start's question, the options, whose closing saves) and an endless
battle (pulls, the pause screen's home button, which saves), then the quit
save. The game runs with --log-level debug, where the store names each
commit's resulting state (a digest of every entry) before the commit and
again once it is done. The round is killed (SIGKILL) after a random delay;
the store left behind must then hold exactly the state of the last commit
that was done, or of the one that had begun when the kill came; nothing
older, nothing torn, nothing moved aside as damaged.

  kill_loop.py --exe build/pellbrook --kills 400 [--out DIR] [--seed N] [--max-delay S] [--tamper-round N]

Prints one line per failure and a summary; exits 1 when any round failed.
"""
import argparse
import os
import random
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

FIRST_START = "await scene title 900\npress onbtn\nwait 30\n"
SESSION = """await scene title 900
wait 20
press settingbtn
await popup optionpopupmgr 120
press Toggle2
wait 5
press closebtn
wait 30
press infinitybtn
await scene game 900
await player_turn 900
pull unit -0.9 -0.4 10
await player_turn 1500
pull unit 0.8 -0.5 6
await player_turn 1500
press pausebtn
await popup questCanvas 120
wait 20
press questCanvas/titlebtn
await scene title 900
wait 10
quit
"""
BEGINS = re.compile(r"progress commit (\d+) begins: ([0-9a-f]{16})")
DONE = re.compile(r"progress commit (\d+) done")
FNV_OFFSET, FNV_PRIME = 0xcbf29ce484222325, 0x100000001b3


def digest(store):
    """The digest the game logs: FNV-1a 64 over 'key kind value\\n' by key."""
    h = FNV_OFFSET
    if not os.path.exists(store):
        return "%016x" % h
    con = sqlite3.connect("file:%s?mode=ro" % store, uri=True)
    try:
        rows = con.execute("SELECT key, kind, value FROM kv ORDER BY key").fetchall()
    except sqlite3.OperationalError:
        rows = []  # created, no table yet: no commit made it
    finally:
        con.close()
    for key, kind, value in rows:
        for b in ("%s %d %d\n" % (key, kind, value)).encode():
            h = ((h ^ b) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
    return "%016x" % h


def has_progress(store):
    if not os.path.exists(store):
        return False
    con = sqlite3.connect("file:%s?mode=ro" % store, uri=True)
    try:
        return con.execute("SELECT 1 FROM kv WHERE key = 'totalcash'").fetchone() is not None
    except sqlite3.OperationalError:
        return False
    finally:
        con.close()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--kills", type=int, default=400)
    ap.add_argument("--out", default=None)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--tamper-round", type=int, default=0,
                    help="change the store behind the game's back after this round (the judge must catch it)")
    ap.add_argument("--max-delay", type=float, default=None,
                    help="latest kill, seconds after the start (default: a measured whole session)")
    a = ap.parse_args()
    rng = random.Random(a.seed)
    out = a.out or tempfile.mkdtemp(prefix="pb-killloop-")
    data = os.path.join(out, "data")
    store = os.path.join(data, "progress.db")
    os.makedirs(out, exist_ok=True)
    shutil.rmtree(data, ignore_errors=True)  # every run starts from a first start
    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    env["ASAN_OPTIONS"] = (env.get("ASAN_OPTIONS", "") + ":detect_leaks=0").lstrip(":")

    def run(script_text, seed, log, delay):
        script = os.path.join(out, "script.txt")
        with open(script, "w") as f:
            f.write(script_text)
        with open(log, "w") as err:
            p = subprocess.Popen([a.exe, "--headless", "--seed", str(seed), "--script", script, "--data-dir", data,
                                  "--log-level", "debug"], stdout=subprocess.DEVNULL, stderr=err, env=env)
            t0 = time.monotonic()
            try:
                p.wait(timeout=delay)
                killed = False
            except subprocess.TimeoutExpired:
                p.send_signal(signal.SIGKILL)
                p.wait()
                killed = True
        return killed, time.monotonic() - t0, p.returncode

    # One whole session first, unkilled, to learn how long one takes.
    log = os.path.join(out, "measure.txt")
    killed, session_time, code = run(FIRST_START + SESSION.split("\n", 1)[1], 0, log, 300)
    if killed or code != 0:
        print("kill_loop: the measuring session failed (exit %s); see %s" % (code, log))
        return 1
    max_delay = a.max_delay or session_time * 1.1
    before = digest(store)

    failures = killed_rounds = commits_seen = open_kills = open_new = 0
    for i in range(a.kills):
        script = SESSION if has_progress(store) else FIRST_START + SESSION.split("\n", 1)[1]
        log = os.path.join(out, "round.txt")
        killed, took, code = run(script, i + 1, log, rng.uniform(0.0, max_delay))
        killed_rounds += killed
        begun, done = {}, set()
        with open(log, errors="replace") as f:
            for line in f:
                m = BEGINS.search(line)
                if m:
                    begun[int(m.group(1))] = m.group(2)
                m = DONE.search(line)
                if m:
                    done.add(int(m.group(1)))
        commits_seen += len(done)
        last_done = max(done) if done else None
        allowed = {begun[last_done] if last_done is not None else before}
        pending = [n for n in begun if n not in done and (last_done is None or n > last_done)]
        if pending:
            allowed.add(begun[max(pending)])
        if i + 1 == a.tamper_round and os.path.exists(store):
            con = sqlite3.connect(store)
            con.execute("UPDATE kv SET value = value + 1 WHERE key = 'totalcash'")
            con.commit()
            con.close()
        now = digest(store)
        damaged = [n for n in os.listdir(data) if ".damaged-" in n]
        if now not in allowed or damaged:
            failures += 1
            print("round %d: the store holds %s, the last commit made %s%s%s" %
                  (i + 1, now, sorted(allowed), " (moved aside: %s)" % damaged if damaged else "",
                   "" if killed else " (not killed, exit %s)" % code))
            with open(os.path.join(out, "failure-%d.txt" % (i + 1)), "w") as f:
                f.write(open(log, errors="replace").read())
        if pending and killed:
            open_kills += 1
            open_new += now == begun[max(pending)] and now not in ({begun[last_done]} if last_done is not None else {before})
        if not killed and code != 0:
            failures += 1
            print("round %d: exit %s without a kill" % (i + 1, code))
        before = now

    print("kill_loop: %d rounds, %d killed, %d commits done, %d kills while a commit was open (the store then held "
          "the new state %d times, the one before it otherwise), %d failures; a whole session took %.2f s" %
          (a.kills, killed_rounds, commits_seen, open_kills, open_new, failures, session_time))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
