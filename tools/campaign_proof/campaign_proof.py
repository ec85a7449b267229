#!/usr/bin/env python3
"""Plays the campaign's stages with the bot and writes the difficulty table.

Every stage is played as a player who cleared the stages before it in order
would meet it:

  * with unit 1 (Pell): every player owns it from the first start and every
    stage allows it, including the restricted ones;
  * at a level whose mean over the stage's seeds is the expected level of the
    stage, x = 3 (s - 1) / 199, rising evenly from level 0 at stage 1 to level
    3 at stage 200 (the level the stage table is balanced for,
    assets/data/README.md). A player's level comes in whole steps, but players
    reach each level at different stages: at stage s a share frac(x) of them
    already owns level floor(x) + 1, the rest floor(x). Of the N seeds the
    first round(N frac(x)) play at floor(x) + 1, the others at floor(x) (the
    roster shows them one higher). So no stage has every player step up at
    once, and the measured curve follows the expected level, not a rounding
    of it;
  * with no cubes, so no revive: a win is a clear on the unit's own hit points.

Each (stage, seed) runs in its own data folder, prepared by a first start of
the game and the stored unit level and cubes set as above; then
`pellbrook --headless --bot --mode campaign --stage S --unit 1 --seed K`
plays it and prints its result line. Runs go in parallel under `nice`.

Output: a CSV table (stage, level, seeds, wins, win rate, mean turns, mean hit
points left in % of the maximum over all runs, a loss counting 0) and, with
--plot, a picture of the curve (matplotlib).
"""
import argparse
import concurrent.futures
import csv
import os
import re
import sqlite3
import subprocess
import sys
import tempfile
import time

LINE = re.compile(r"^bot: (.*)$", re.M)


def expected_level(stage):
    """The mean stored (0-based) level players meet stage `stage` (1..200) with."""
    return 3 * (stage - 1) / 199


def seed_level(stage, seed, seeds):
    """The stored level of run `seed` (1..seeds): a share frac(x) of the seeds one above floor(x)."""
    x = expected_level(stage)
    low = int(x)
    upper = int(seeds * (x - low) + 0.5)
    return low + 1 if seed <= upper else low


def parse_stages(text):
    stages = []
    for part in text.split(","):
        if "-" in part:
            a, b = part.split("-")
            stages.extend(range(int(a), int(b) + 1))
        else:
            stages.append(int(part))
    for s in stages:
        if not 1 <= s <= 200:
            raise SystemExit(f"campaign_proof: stage {s} is not in 1..200")
    return stages


def prepare(exe, data_dir, level):
    """A first start in data_dir, then the unit level and cubes of the assumption."""
    subprocess.run([exe, "--headless", "--frames", "2", "--scene", "game", "--data-dir", data_dir,
                    "--log-level", "error"], check=True, stdout=subprocess.DEVNULL)
    db = sqlite3.connect(os.path.join(data_dir, "progress.db"))
    with db:
        for key, value in (("unitlv0", level), ("unitexp0", 0), ("unitopen0", 1), ("totalcash", 0)):
            kind = 1 if key.startswith("unitopen") else 0
            db.execute("INSERT OR REPLACE INTO kv (key, kind, value) VALUES (?, ?, ?)", (key, kind, value))
    db.close()


def play(exe, stage, seed, level, candidates, work, extra):
    """One run; a run that fails is tried once more (a busy machine can refuse a fork)."""
    try:
        return play_once(exe, stage, seed, level, candidates, work, extra)
    except (RuntimeError, subprocess.CalledProcessError) as first:
        print(f"campaign_proof: {first}; trying once more", file=sys.stderr)
        return play_once(exe, stage, seed, level, candidates, work, extra)


def play_once(exe, stage, seed, level, candidates, work, extra):
    data_dir = tempfile.mkdtemp(prefix=f"s{stage}-k{seed}-", dir=work)
    prepare(exe, data_dir, level)
    cmd = ["nice", "-n", "10", exe, "--headless", "--bot", "--mode", "campaign", "--stage", str(stage),
           "--unit", "1", "--seed", str(seed), "--data-dir", data_dir, "--bot-candidates", str(candidates),
           "--bot-jobs", "1", "--log-level", "error"] + extra
    out = subprocess.run(cmd, capture_output=True, text=True)
    m = LINE.search(out.stdout)
    if out.returncode != 0 or not m:
        raise RuntimeError(f"stage {stage} seed {seed}: exit {out.returncode}: {out.stderr.strip()[-300:]}")
    fields = dict(kv.split("=", 1) for kv in m.group(1).split())
    fields["level"] = str(level + 1)
    return stage, seed, fields


def write_table(path, stages, runs):
    rows = []
    for s in stages:
        rs = runs.get(s, [])
        if not rs:
            continue
        wins = [r for r in rs if r["result"] == "clear"]
        # A stage cleared by the blow that also felled the unit leaves it 0.
        hp_left = [100.0 * max(0, int(r["hp"])) / max(1, int(r["maxhp"])) if r["result"] == "clear" else 0.0
                   for r in rs]
        # The level as the roster shows it, the mean over the stage's runs.
        level = round(sum(int(r["level"]) for r in rs) / len(rs), 2)
        rows.append({"stage": s, "level": level, "seeds": len(rs), "wins": len(wins),
                     "win_rate": round(len(wins) / len(rs), 3),
                     "turns": round(sum(int(r["turns"]) for r in rs) / len(rs), 2),
                     "hp_left_pct": round(sum(hp_left) / len(rs), 1)})
    with open(path, "w", newline="") as f:
        w = csv.DictWriter(f, fieldnames=["stage", "level", "seeds", "wins", "win_rate", "turns", "hp_left_pct"])
        w.writeheader()
        w.writerows(rows)
    return rows


def write_runs(path, runs):
    keys = ["stage", "seed", "level", "result", "turns", "hp", "maxhp", "kills", "score", "frames", "trial_frames"]
    with open(path, "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(keys)
        for s in sorted(runs):
            for r in sorted(runs[s], key=lambda r: int(r["seed"])):
                w.writerow([s] + [r.get(k, "") for k in keys[1:]])


def plot(path, rows):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    stages = [r["stage"] for r in rows]
    lost = [100.0 - r["hp_left_pct"] for r in rows]
    win = [100.0 * r["win_rate"] for r in rows]
    turns = [r["turns"] for r in rows]
    window = 9
    smooth = [sum(lost[max(0, i - window // 2):i + window // 2 + 1]) /
              len(lost[max(0, i - window // 2):i + window // 2 + 1]) for i in range(len(lost))]
    fig, (ax1, ax2) = plt.subplots(2, 1, figsize=(11, 7), sharex=True, gridspec_kw={"height_ratios": [3, 1.4]})
    ax1.plot(stages, lost, ".", color="#c0504d", alpha=0.45, label="hit points lost, % (mean over seeds; a loss is 100)")
    ax1.plot(stages, smooth, "-", color="#c0504d", lw=2, label=f"the same, running mean of {window} stages")
    ax1.plot(stages, win, "-", color="#4f81bd", lw=1, alpha=0.8, label="win rate, %")
    ax1.set_ylabel("%")
    ax1.set_ylim(0, 105)
    ax1.grid(alpha=0.3)
    ax1.legend(loc="upper left", fontsize=8)
    ax1.set_title("Campaign difficulty: the bot with unit 1 at the expected level (mean over seeds), no revive")
    for b in (50, 100, 150):
        ax1.axvline(b + 0.5, color="grey", lw=0.8, ls=":")
        ax2.axvline(b + 0.5, color="grey", lw=0.8, ls=":")
    ax2.bar(stages, turns, color="#9bbb59", width=0.9)
    ax2.set_ylabel("turns")
    ax2.set_xlabel("stage")
    ax2.grid(alpha=0.3)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--pellbrook", required=True, help="the game's executable")
    ap.add_argument("--stages", default="1-200", help="stages, e.g. 1-200 or 1,5,9-12 (default 1-200)")
    ap.add_argument("--seeds", type=int, default=10, help="seeds per stage, 1..N (default 10)")
    ap.add_argument("--jobs", type=int, default=8, help="runs at once, at most 8 (default 8)")
    ap.add_argument("--candidates", type=int, default=96, help="the bot's candidate pulls per turn (default 96)")
    ap.add_argument("--out", required=True, help="CSV table to write")
    ap.add_argument("--plot", help="PNG to draw the curve into (needs matplotlib)")
    ap.add_argument("--runs", help="CSV of every run's result line, one row per stage and seed")
    ap.add_argument("--check", action="store_true", help="exit 1 when a stage has no win")
    ap.add_argument("--replot", action="store_true", help="only draw --plot from the table in --out")
    args = ap.parse_args()
    if args.replot:
        with open(args.out) as f:
            rows = [{k: float(v) for k, v in r.items()} for r in csv.DictReader(f)]
        plot(args.plot, rows)
        return 0
    stages = parse_stages(args.stages)
    jobs = max(1, min(8, args.jobs))
    exe = os.path.abspath(args.pellbrook)
    runs = {}
    failures = []
    started = time.time()
    with tempfile.TemporaryDirectory(prefix="campaign-proof-") as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            futures = [pool.submit(play, exe, s, k, seed_level(s, k, args.seeds), args.candidates, work, [])
                       for s in stages for k in range(1, args.seeds + 1)]
            done = 0
            for fut in concurrent.futures.as_completed(futures):
                done += 1
                try:
                    stage, seed, fields = fut.result()
                except (RuntimeError, subprocess.CalledProcessError) as e:
                    failures.append(str(e))
                    print(f"campaign_proof: {e}", file=sys.stderr)
                    continue
                runs.setdefault(stage, []).append(fields)
                if done % 25 == 0 or done == len(futures):
                    print(f"campaign_proof: {done}/{len(futures)} runs, {time.time() - started:.0f} s", file=sys.stderr)
                    write_table(args.out, stages, runs)  # what is done so far survives an interruption
    rows = write_table(args.out, stages, runs)
    if args.runs:
        write_runs(args.runs, runs)
    if args.plot:
        plot(args.plot, rows)
    unwon = [r["stage"] for r in rows if r["wins"] == 0]
    print(f"campaign_proof: {len(rows)} stages, {sum(r['seeds'] for r in rows)} runs in {time.time() - started:.0f} s; "
          f"stages without a win: {unwon if unwon else 'none'}")
    if failures:
        print(f"campaign_proof: {len(failures)} runs failed", file=sys.stderr)
    return 1 if failures or (args.check and unwon) else 0


if __name__ == "__main__":
    sys.exit(main())
