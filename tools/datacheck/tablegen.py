#!/usr/bin/env python3
"""Lays out the three game tables in assets/data/common/.

The unit and monster rows are written out by hand below; the 200 campaign
stages follow the rules in assets/data/README.md and use a fixed seed, so
running this again gives the same files. Edit the rules here and re-run
(`python3 tools/datacheck/tablegen.py`), then check with the datacheck tool.
With --report it prints the balance figures quoted in the README instead.
"""
import json
import random
import struct
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "assets" / "data" / "common"

SHOT, CHARGE, LOB = 0, 1, 2

# unit k (1-based): hp, atk, spin deg/s, launch force factor
UNITS = [
    (100, 10, 1200, 800),  # 1 round hero: single shot, the baseline
    (90, 7, 1000, 850),    # 2 archer fox: three shots in a fan
    (95, 8, 1100, 820),    # 3 twin-pistol raccoon: two shots
    (120, 7, 900, 760),    # 4 cleric bunny: heals 2 % a turn
    (105, 9, 800, 780),    # 5 lancer knight: piercing shot
    (95, 9, 1500, 900),    # 6 ninja cat: bouncing disc
    (110, 12, 1000, 740),  # 7 bomber mole: one bomb under gravity
    (85, 4, 1800, 880),    # 8 storm sprite: spray of ten pellets
    (140, 8, 700, 700),    # 9 turtle guard: blocks shots from the front
]

# Per-tier strength. TIER_HP: the hit points one monster of the tier has
# before its kind's factor; TIER_ATK: its attack. Both come from the
# turns-to-kill and hits-to-die targets in the README.
TIER_HP = [21, 24, 31, 38, 45, 52, 59, 66, 73, 81, 90, 99, 108, 119, 131, 144]
TIER_ATK = [5.0, 5.6, 6.6, 7.6, 8.6, 9.4, 10.2, 10.8, 11.4, 12.0, 12.6, 13.2, 13.8, 14.6, 15.4, 16.2]
# shooters aim and hit more often, so they are frailer and softer; lobbers
# often miss and hit harder; chargers take the front and are sturdier
TYPE_HP = {SHOT: 0.9, CHARGE: 1.1, LOB: 1.0}
TYPE_ATK = {SHOT: 0.9, CHARGE: 1.0, LOB: 1.15}
# a shorter countdown means more attacks, so each one is weaker
COOL_ATK = {1: 0.6, 2: 0.85, 3: 1.0, 4: 1.25}

# monster k (1-based): tier, attack type, cool, extra hp factor, score, xpower, ypower
MONSTER_KINDS = [
    (0, CHARGE, 3, 1.0, 10, 160, 260),   # 1 sprout slime
    (0, SHOT, 3, 0.9, 10, 200, 300),     # 2 pebble beetle
    (1, LOB, 3, 1.0, 15, 190, 300),      # 3 acorn imp
    (1, CHARGE, 2, 1.0, 15, 150, 340),   # 4 mushroom hopper
    (2, SHOT, 1, 0.9, 20, 200, 300),     # 5 bee drone
    (2, LOB, 3, 1.1, 20, 210, 320),      # 6 frog mortar
    (3, CHARGE, 3, 1.0, 25, 230, 250),   # 7 spiked hedgehog
    (3, SHOT, 2, 1.1, 25, 200, 300),     # 8 bubble crab
    (4, LOB, 3, 1.0, 30, 200, 330),      # 9 snowball yeti cub
    (4, CHARGE, 3, 1.0, 30, 280, 220),   # 10 horned boar
    (5, SHOT, 2, 1.0, 35, 200, 300),     # 11 cactus gunner
    (5, LOB, 3, 1.0, 35, 220, 340),      # 12 pumpkin jack
    (6, CHARGE, 3, 1.25, 40, 260, 240),  # 13 armoured rhino beetle
    (6, SHOT, 2, 0.9, 40, 200, 300),     # 14 lantern ghost
    (7, LOB, 4, 1.25, 45, 200, 300),     # 15 stone golem
    (7, CHARGE, 2, 0.9, 45, 300, 260),   # 16 dire wolf
    (8, SHOT, 1, 0.9, 50, 200, 300),     # 17 cyclops bat
    (8, LOB, 3, 1.1, 50, 230, 330),      # 18 goblin bomber
    (9, CHARGE, 3, 1.2, 55, 290, 280),   # 19 minotaur
    (9, SHOT, 2, 0.9, 55, 200, 300),     # 20 ice wraith
    (10, LOB, 3, 1.0, 60, 220, 340),     # 21 lava toad
    (10, CHARGE, 2, 1.0, 60, 260, 240),  # 22 giant scorpion
    (11, SHOT, 2, 0.95, 65, 200, 300),   # 23 skull mage
    (11, LOB, 3, 1.15, 65, 210, 360),    # 24 ink kraken
    (12, CHARGE, 3, 1.25, 70, 250, 260), # 25 iron knight
    (12, SHOT, 1, 0.9, 70, 200, 300),    # 26 thunderbird
    (13, LOB, 4, 1.2, 75, 240, 350),     # 27 volcano golem
    (13, CHARGE, 2, 0.9, 75, 320, 280),  # 28 shadow panther
    (14, SHOT, 2, 1.1, 80, 200, 300),    # 29 demon eye
    (14, LOB, 3, 1.05, 80, 230, 360),    # 30 dragon whelp
    (15, CHARGE, 3, 1.1, 90, 300, 300),  # 31 bone dragon
    (15, SHOT, 2, 1.05, 100, 200, 300),  # 32 dark sorcerer king
]


def monster_row(tier, kind, cool, hp_factor, score, xp, yp):
    hp = round(TIER_HP[tier] * TYPE_HP[kind] * hp_factor)
    atk = max(1, round(TIER_ATK[tier] * TYPE_ATK[kind] * COOL_ATK[cool]))
    return (tier, kind, hp, atk, cool, score, xp, yp)


# tier, attack type, hp, atk, cool, score, xpower, ypower
MONSTERS = [monster_row(*m) for m in MONSTER_KINDS]

# Stages whose number ends in 7 restrict the choice. Unit 1 is always owned,
# so every list keeps it: a player who drew nothing yet can still go on.
RESTRICTIONS = [
    [1], [2, 1], [3, 1], [4, 1], [5, 1], [6, 1], [7, 1], [8, 1], [9, 1], [1],
    [2, 3, 1], [4, 9, 1], [5, 7, 1], [6, 8, 1], [2, 5, 1], [3, 6, 1],
    [7, 8, 1], [4, 1], [9, 1], [1],
]

# weather per map: (kind, weight); 4 is the moonlit grade, 5 the lagoon grade
WEATHER = {
    1: [(0, 75), (1, 25)],
    2: [(5, 50), (0, 25), (1, 25)],
    3: [(4, 50), (2, 25), (3, 15), (0, 10)],
    4: [(0, 70), (1, 30)],
}


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def level_value(base, level):
    """The game's level formula in 32-bit floats, truncated."""
    a = f32(float(base))
    for _ in range(level):
        a = f32(a + f32(f32(a * f32(0.2)) + 3.0))
    return int(a)


def kinds_of_tier(tier):
    return [k for k, m in enumerate(MONSTERS, 1) if m[0] == tier]


def stage_tier(i):
    return min(15, i * 16 // 200)


def pick(rng, table):
    r = rng.randrange(sum(w for _, w in table))
    for value, weight in table:
        if r < weight:
            return value
        r -= weight
    raise AssertionError


def wave_kinds(i, count, boss):
    """Monster kinds (1-based) of one stage, in wave order."""
    top = stage_tier(i)
    low = max(0, top - 1)
    chapter = i // 5
    kinds = []
    first = 0
    if boss:
        if i == 199:
            kinds.append(32)
        elif (i + 1) % 50 == 0:
            heavy = kinds_of_tier(min(15, top + 1))
            kinds.append(max(heavy, key=lambda k: MONSTERS[k - 1][2]))
        else:
            tier = kinds_of_tier(top)
            kinds.append(tier[chapter % 2])
        first = 1
    for w in range(first, count):
        # the first half of a stage comes from the tier below, the rest from
        # the stage's own tier; the first thirteen stages borrow one tier-1
        # monster at the end so that lobbers show up from stage 3 on
        if top == 0:
            tier = 1 if (w == count - 1 and count >= 3) else 0
        else:
            tier = low if w - first < (count - first) // 2 else top
        options = kinds_of_tier(tier)
        kinds.append(options[(w + chapter) % len(options)])
    # every stage of three or more waves shows all three attack styles
    if count >= 3:
        for _ in range(4):
            types = {MONSTERS[k - 1][1] for k in kinds}
            if len(types) == 3:
                break
            missing = ({SHOT, CHARGE, LOB} - types).pop()
            for w in range(len(kinds) - 1, first - 1, -1):
                tier = MONSTERS[kinds[w] - 1][0]
                swap = [k for k in kinds_of_tier(tier) if MONSTERS[k - 1][1] == missing]
                doubled = sum(1 for k in kinds if MONSTERS[k - 1][1] == MONSTERS[kinds[w] - 1][1]) > 1
                if swap and doubled:
                    kinds[w] = swap[0]
                    break
    return kinds


def wave_turns(rng, i, count, boss):
    x = i / 199
    weights = [(1, int(10 + 20 * x)), (2, 40), (3, int(50 - 20 * x))]
    turns = [1]
    gaps = []
    for w in range(1, count):
        gap = pick(rng, weights)
        if i < 10:
            gap = 3                       # first stages: one monster at a time
        if boss and w == 1:
            gap = max(gap, 3)             # room to deal with the boss first
        if i >= 140:
            gap = max(gap, 2)             # late stages: never a wave on each of two turns running
        elif i >= 100 and gap == 1 and 1 in gaps:
            gap = 2                       # forest: at most one pair of waves on turns running
        gaps.append(gap)
        turns.append(turns[-1] + gap)
    return turns


def wave_count(i):
    chapter, place = divmod(i, 5)
    if place == 4:                         # boss stage: the boss and escorts
        return 2 + chapter * 5 // 39
    return min(10, 2 + chapter * 8 // 39 + place // 2)


def build_stages():
    rng = random.Random(20261223)
    stages = []
    for i in range(200):
        boss = (i + 1) % 5 == 0
        bg = i // 50 + 1
        row = {
            "bg": bg,
            "worldbg": 4 * (bg - 1) + (i % 50 // 5) % 4 + 1,
            "weather": pick(rng, WEATHER[bg]),
        }
        count = wave_count(i)
        row["mobcount"] = count
        allowed = RESTRICTIONS[i // 10] if (i + 1) % 10 == 7 else []
        for k in range(3):
            row["unit%d" % (k + 1)] = allowed[k] if k < len(allowed) else 0
        turns = wave_turns(rng, i, count, boss)
        kinds = wave_kinds(i, count, boss)
        for w in range(count):
            row["mob%d" % (w + 1)] = "%d,%d" % (turns[w], kinds[w])
        stages.append(row)
    return stages


def dump(name, key, rows):
    lines = ",\n".join("    " + json.dumps(r, ensure_ascii=False) for r in rows)
    (OUT / name).write_text('{\n  "%s": [\n%s\n  ]\n}\n' % (key, lines), encoding="utf-8")


def write_tables():
    OUT.mkdir(parents=True, exist_ok=True)
    dump("units.json", "units", [
        {"defaulthp": hp, "defaultatk": atk, "defaultrot": rot, "defaultforcus": force}
        for hp, atk, rot, force in UNITS])
    dump("monsters.json", "monsters", [
        {"defaulthp": hp, "defaultatk": atk, "defaultcool": cool, "tear": tier, "score": score,
         "atktype": kind, "xpower": xp, "ypower": yp}
        for tier, kind, hp, atk, cool, score, xp, yp in MONSTERS])
    dump("stages.json", "stages", build_stages())


# Balance model, quoted in the README. An expected-value walk through one
# stage: wave w's portal opens at its turn and the monster arrives a turn
# later; every player turn deals SHOT_HITS x the unit's attack to the oldest
# monster alive (overflow is lost) and costs CONTACT x that monster's attack
# (bumping into a monster that is not hurt yet); every monsters' turn counts
# each countdown down and a monster whose countdown runs out hits for
# 0.9 x atk (the mean of the 80..100 % roll) with chance HIT_RATE.
SHOT_HITS = 3.0
HIT_RATE = 0.7
CONTACT = 0.3
# The level of the player's best unit, rising evenly to 3 at stage 200.
FINAL_LEVEL = 3.0


def expected_level(stage):
    return FINAL_LEVEL * (stage - 1) / 199


def unit_value(base, level):
    """The level formula, read between whole levels for the expected level."""
    low = int(level)
    part = level - low
    return level_value(base, low) * (1 - part) + level_value(base, low + 1) * part


def simulate(stage, row, level, unit=0):
    hit = unit_value(UNITS[unit][1], level) * SHOT_HITS
    waves = []
    for w in range(row["mobcount"]):
        turn, kind = (int(v) for v in row["mob%d" % (w + 1)].split(","))
        m = MONSTERS[kind - 1]
        hp, atk = m[2], m[3]
        if stage % 5 == 0 and w == 0:
            hp, atk = 2 * hp, int(f32(atk * f32(1.2)))
        waves.append([turn + 1, hp, atk, m[4], m[4]])  # arrival, hp, atk, cool, countdown
    taken = 0.0
    alive = []
    turn = 1
    while waves or alive:
        alive += [w for w in waves if w[0] == turn]
        waves = [w for w in waves if w[0] != turn]
        if alive:
            target = alive[0]
            taken += CONTACT * target[2]
            target[1] -= hit
            if target[1] <= 0:
                alive.pop(0)
        for m in alive:
            m[4] -= 1
            if m[4] <= 0:
                m[4] = m[3]
                taken += 0.9 * m[2] * HIT_RATE
        turn += 1
    return taken, turn - 1


def endless_turns(level, unit=0):
    """Turn ends an endless battle lasts under the same model, no heal items."""
    hit = level_value(UNITS[unit][1], level) * SHOT_HITS
    hp_left = float(level_value(UNITS[unit][0], level))

    def average(tier):
        ms = [MONSTERS[k - 1] for k in kinds_of_tier(tier)]
        n = len(ms)
        cool = round(sum(m[4] for m in ms) / n)
        return [sum(m[2] for m in ms) / n, sum(m[3] for m in ms) / n, cool, cool]

    alive = [average(0)]
    tier = 1
    turn_end = 0
    while True:
        if alive:
            target = alive[0]
            hp_left -= CONTACT * target[1]
            target[0] -= hit
            if target[0] <= 0:
                alive.pop(0)
        for m in alive:
            m[3] -= 1
            if m[3] <= 0:
                m[3] = m[2]
                hp_left -= 0.9 * m[1] * HIT_RATE
        if hp_left <= 0:
            return turn_end
        turn_end += 1
        # three arrivals every six turn ends, one tier higher each time, up to 15
        if turn_end >= 3 and turn_end % 6 in (3, 5, 0):
            alive.append(average(tier))
            if turn_end % 6 == 0:
                tier = min(15, tier + 1)
        if turn_end > 1000:
            return turn_end


def report():
    print("unit levels 0..6 (hp / atk):")
    for k, (hp, atk, _, _) in enumerate(UNITS, 1):
        print("  unit %d: hp %s  atk %s" % (
            k, [level_value(hp, l) for l in range(7)], [level_value(atk, l) for l in range(7)]))
    print("tiers (mean hp, mean atk, mean cool):")
    for t in range(16):
        ms = [MONSTERS[k - 1] for k in kinds_of_tier(t)]
        print("  tier %2d: hp %5.1f atk %4.1f cool %.1f strength %6.1f  kinds %s" % (
            t, sum(m[2] for m in ms) / len(ms), sum(m[3] for m in ms) / len(ms),
            sum(m[4] for m in ms) / len(ms), sum(m[2] * m[3] / m[4] for m in ms) / len(ms),
            ["hp %d atk %d cool %d" % (m[2], m[3], m[4]) for m in ms]))
    stages = build_stages()
    print("stage tier waves turns | hp lost in % of unit 1's hp: at the expected level | L0 .. L4")
    for s in (1, 5, 10, 25, 50, 51, 75, 100, 101, 125, 150, 151, 175, 190, 199, 200):
        row = stages[s - 1]
        level = expected_level(s)
        taken, turns = simulate(s, row, level)
        cells = ["L%.2f %3.0f%%" % (level, 100 * taken / unit_value(UNITS[0][0], level))]
        for whole in range(5):
            taken, _ = simulate(s, row, whole)
            cells.append("%4.0f%%" % (100 * taken / level_value(UNITS[0][0], whole)))
        print("  %3d  %2d  %2d  %3d  | %s" % (
            s, stage_tier(s - 1), row["mobcount"], turns, " | ".join(cells)))
    print("blocks of ten stages, hp lost at the expected level (%):")
    for block in range(20):
        values = []
        for s in range(block * 10 + 1, block * 10 + 11):
            level = expected_level(s)
            taken, _ = simulate(s, stages[s - 1], level)
            values.append("%3.0f" % (100 * taken / unit_value(UNITS[0][0], level)))
        print("  %3d-%3d: %s" % (block * 10 + 1, block * 10 + 10, " ".join(values)))
    print("endless, unit 1: turn ends survived by level:",
          ", ".join("L%d %d" % (level, endless_turns(level)) for level in range(7)))


if __name__ == "__main__":
    if "--report" in sys.argv:
        report()
    else:
        write_tables()
