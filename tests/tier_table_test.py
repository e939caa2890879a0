#!/usr/bin/env python3
"""The tier tables of --check against an independent reference: Python's
exact fractions of products of binomials (math.comb), the prize order sorted
from them, and the tiers of random tickets from plain set intersections.

    tier_table_test.py TICKETGEN [EMULATOR...]
"""
import math
import random
import subprocess
import sys
from fractions import Fraction

TOOL = sys.argv[2:] + [sys.argv[1]]

# game, pools as (K, N), the winning draw, each pool's main numbers and extras
CASES = [
    ("5/50+2/12", [(5, 50), (2, 12)], "6 18 25 30 40 + 2 12",
     [([6, 18, 25, 30, 40], []), ([2, 12], [])]),
    ("6/49", [(6, 49)], "4 8 17 31 45 47", [([4, 8, 17, 31, 45, 47], [])]),
    ("6/59", [(6, 59)], "3 11 17 25 38 44 / 7", [([3, 11, 17, 25, 38, 44], [7])]),
    ("6/45", [(6, 45)], "1 9 13 21 30 41 / 8 25", [([1, 9, 13, 21, 30, 41], [8, 25])]),
]


def significant(value, grouped=False):
    """value (a Fraction, not an integer) to three significant figures, an
    exact half upwards, in plain decimals."""
    exponent = 0
    while value / Fraction(10) ** exponent >= 1000:
        exponent += 1
    while value / Fraction(10) ** exponent < 100:
        exponent -= 1
    figures = math.floor(value / Fraction(10) ** exponent + Fraction(1, 2))
    if figures == 1000:
        figures, exponent = 100, exponent + 1
    if exponent >= 0:
        whole = figures * 10 ** exponent
        return f"{whole:,}" if grouped else str(whole)
    text = str(figures)
    point = 3 + exponent
    if point > 0:
        whole = int(text[:point])
        return (f"{whole:,}" if grouped else str(whole)) + "." + text[point:]
    return "0." + "0" * -point + text


def exact_or_significant(value, grouped=False):
    if value.denominator == 1:
        return f"{value.numerator:,}" if grouped else str(value.numerator)
    return significant(value, grouped)


def pool_tiers(k, n, extras):
    """Each tier m/e of a pool that a ticket reaches, and its tickets."""
    e_count = len(extras)
    others = n - k - e_count
    for m in range(k + 1):
        for e in range(e_count + 1):
            tickets = math.comb(k, m) * math.comb(e_count, e) * math.comb(others, k - m - e) \
                if k - m - e >= 0 else 0
            if tickets:
                yield m, e, tickets


def tiers_of(pools, winning):
    tiers = [((), "", 1)]
    for (k, n), (_, extras) in zip(pools, winning):
        longer = []
        for key, text, tickets in tiers:
            for m, e, count in pool_tiers(k, n, extras):
                part = f"{m}/{e}" if extras else str(m)
                longer.append((key + (m, e), text + ("+" if text else "") + part, tickets * count))
        tiers = longer
    return tiers


def tier_of(ticket, winning):
    parts = []
    for numbers, (main, extras) in zip(ticket, winning):
        m = len(set(numbers) & set(main))
        part = str(m)
        if extras:
            part += "/" + str(len(set(numbers) & set(extras)))
        parts.append(part)
    return "+".join(parts)


def main():
    failures = 0
    generator = random.Random(47)
    for game, pools, draw, winning in CASES:
        tickets = [[sorted(generator.sample(range(1, n + 1), k)) for k, n in pools]
                   for _ in range(1000)]
        lines = "".join(" + ".join(" ".join(map(str, p)) for p in t) + "\n" for t in tickets)
        run = subprocess.run(TOOL + ["--check", draw, "-g", game], input=lines.encode(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, check=False)
        out = run.stdout.decode()
        if run.returncode != 0 or run.stderr:
            print(f"FAIL {game}: status {run.returncode}, {run.stderr.decode()}")
            failures += 1
            continue
        per_ticket, table = out.split("\n\n")
        expected_lines = [line.split(": ")[0] + ": " + tier_of(t, winning)
                          for line, t in zip(lines.splitlines(), tickets)]
        if per_ticket.splitlines() != expected_lines:
            print(f"FAIL {game}: the tickets' tiers differ from the set intersections")
            failures += 1
        counts = {}
        for t in tickets:
            counts[tier_of(t, winning)] = counts.get(tier_of(t, winning), 0) + 1
        range_ = math.prod(math.comb(n, k) for k, n in pools)
        tiers = tiers_of(pools, winning)
        assert sum(t for _, _, t in tiers) == range_
        # The rarest first; ties by more matches, the first pool's first.
        tiers.sort(key=lambda tier: (tier[2], [-x for x in tier[0]]))
        expected = [["matched", "tickets", "expected", "odds"]]
        for _, text, count in tiers:
            expected.append([text, str(counts.get(text, 0)),
                             exact_or_significant(Fraction(len(tickets) * count, range_)),
                             "1", "in", exact_or_significant(Fraction(range_, count), True)])
        expected.append(["all", str(len(tickets)), str(len(tickets))])
        got = [line.split() for line in table.splitlines()]
        if got != expected:
            print(f"FAIL {game}:")
            for want, have in zip(expected, got):
                if want != have:
                    print(f"  expected {want}\n  got      {have}")
            failures += 1
        else:
            print(f"ok   {game}: {len(tiers)} tiers")
    print(f"{len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
