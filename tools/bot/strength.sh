#!/usr/bin/env bash
# The bot's strength: turns survived in endless mode by the bot and by the
# random-pull player over SEEDS seeds (default 50), each battle from a fresh
# data folder (unit 1 at level 1, no cubes for a revive), to the end.
# Usage: tools/bot/strength.sh [build/pellbrook] [more pellbrook options]
set -euo pipefail
exe="${1:-build/pellbrook}"
shift || true
seeds="${SEEDS:-50}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for player in --bot --bot-random; do
    for seed in $(seq 1 "$seeds"); do
        "$exe" --headless "$player" --seed "$seed" --data-dir "$work/$player-$seed" --log-level error "$@"
    done | python3 -c '
import re, statistics, sys
turns = sorted(int(re.search(r"turns=(\d+)", l).group(1)) for l in sys.stdin if l.startswith("bot: "))
print(f"'"${player#--}"': {len(turns)} battles, turns survived: mean {statistics.mean(turns):.1f}, "
      f"median {statistics.median(turns):.1f}, min {turns[0]}, max {turns[-1]}")'
done
