#!/usr/bin/env python3
"""A plain reference for wheels, with itertools: every P of the wheel's
numbers against every ticket, and every m of them for the shares of the
report.

  wheel_reference.py check TICKETGEN [EMULATOR...]
      Writes wheels of small shapes with the tool (--draws, seeded), and
      checks each file and report: every ticket K of the numbers, no ticket
      twice, every P-set met in T, the count of tickets, the Schoenheim
      bound, and the report's table of shares computed again here.
      Exits 1 on any difference.

  wheel_reference.py fixtures
      Prints wheel/wheel_reference_fixtures.inc: small tickets sets, some
      covering, some missing exactly one P-set, some missing many, each
      with the P-sets it misses and the counts of best matches, for the
      unit test of the tool's own check (FirstMissedSet, BestMatches).
"""

import itertools
import os
import subprocess
import sys
import tempfile


def best_match(draw, tickets):
    """The most numbers that one ticket has of `draw`."""
    drawn = set(draw)
    return max((len(drawn.intersection(ticket)) for ticket in tickets), default=0)


def missed_sets(numbers, tickets, matched, drawn):
    """The P-sets of `numbers`, ascending, that no ticket meets in T."""
    return [s for s in itertools.combinations(numbers, drawn)
            if best_match(s, tickets) < matched]


def best_counts(numbers, tickets, matched, ticket_size):
    """For m from T to K, how many m-sets have a best ticket meeting them in t."""
    rows = []
    for m in range(matched, ticket_size + 1):
        row = [0] * (ticket_size + 1)
        for s in itertools.combinations(numbers, m):
            row[best_match(s, tickets)] += 1
        rows.append(row)
    return rows


def schoenheim(v, k, t):
    bound = 1
    for i in range(t - 1, -1, -1):
        bound = -(-(v - i) * bound // (k - i))
    return bound


def percent(count, total):
    hundredths = (count * 20000 + total) // (2 * total)
    return "%d.%02d" % (hundredths // 100, hundredths % 100)


def table(numbers, rows, matched, ticket_size):
    """The report's table of shares, as its lines."""
    first = min((t for row in rows for t, c in enumerate(row) if c), default=ticket_size)
    lines = ["drawn of the %d: %% of such draws whose best ticket matches" % len(numbers),
             "%8s" % "drawn" + "".join("%8d" % t for t in range(first, ticket_size + 1))]
    for row_index, row in enumerate(rows):
        m = matched + row_index
        total = sum(row)
        lines.append("%8d" % m + "".join("%8s" % percent(row[t], total)
                                         for t in range(first, m + 1)))
    return lines


# game, the first pool's K and N, the numbers (an int: that many, the whole
# pool when it is N), T, P.
CASES = [
    ("3/7", 3, 7, 7, 2, 2),
    ("3/9", 3, 9, [2, 4, 6, 8, 9], 3, 3),
    ("4/30", 4, 30, [1, 3, 5, 7, 9, 11, 13, 15], 3, 3),
    ("4/20+1/5", 4, 20, [20, 1, 2, 3, 4, 5, 6, 7, 8], 2, 3),
    ("5/50+2/12", 5, 50, [3, 9, 17, 22, 28, 31, 40, 44, 50], 3, 4),
    ("6/49", 6, 49, [5, 10, 15, 20, 25, 30], 2, 2),
    ("6/49", 6, 49, [1, 7, 12, 19, 23, 30, 41, 44, 49], 4, 5),
]


def check(command):
    failures = []
    failed = 0
    with tempfile.TemporaryDirectory() as folder:
        for index, (game, k, n, numbers, t, p) in enumerate(CASES):
            wheel = str(numbers) if isinstance(numbers, int) else ",".join(map(str, numbers))
            if isinstance(numbers, int):
                assert numbers == n, "a count of numbers is checked only for the whole pool"
                numbers = list(range(1, n + 1))
            numbers = sorted(numbers)
            seed = os.path.join(folder, "seed%d" % index)
            with open(seed, "wb") as out:
                out.write(bytes((index * 37 + i * 11) % 256 for i in range(2068)))
            path = os.path.join(folder, "wheel%d.txt" % index)
            arguments = ["--wheel", wheel, "--guarantee", "%dif%d" % (t, p), "--draws", "--lf",
                         "--random-source", seed, "-g", game, path]
            run = subprocess.run(command + arguments, capture_output=True, text=True,
                                 check=False, timeout=600)
            name = "ticketgen " + " ".join(arguments[:-1]) + " FILE"
            if run.returncode != 0:
                failures.append("%s: status %d: %s" % (name, run.returncode, run.stderr))
                failed += 1
                continue
            with open(path, encoding="ascii", newline="") as lines:
                text = lines.read()
            tickets = []
            further = []
            for line in text.split("\n")[:-1]:
                pools = [[int(number) for number in pool.split()] for pool in line.split(" + ")]
                tickets.append(tuple(sorted(pools[0])))
                further.append(pools[1:])
            problems = []
            # Each further pool drawn for each ticket: a draw of the pool,
            # and not the same on every ticket.
            shapes = [tuple(map(int, pool.split("/"))) for pool in game.split("+")[1:]]
            for pools in further:
                if [len(pool) for pool in pools] != [pk for pk, _ in shapes] or any(
                        pool != sorted(set(pool)) or not 1 <= pool[0] <= pool[-1] <= pn
                        for pool, (_, pn) in zip(pools, shapes)):
                    problems.append("further pools %s not draws of %s" % (pools, shapes))
            if shapes and len(tickets) >= 4 and all(pools == further[0] for pools in further):
                problems.append("the further pools the same on every ticket")
            if not text.endswith("\n"):
                problems.append("the file does not end with a line end")
            if any(len(ticket) != k or not set(ticket) <= set(numbers) for ticket in tickets):
                problems.append("a ticket not of %d of the numbers" % k)
            if len(set(tickets)) != len(tickets):
                problems.append("a ticket twice")
            missed = missed_sets(numbers, tickets, t, p)
            if missed:
                problems.append("%d draws of %d missed, the first %s" % (len(missed), p,
                                                                         missed[0]))
            # The report: standard output after the counter's "N\r" values.
            report = run.stdout[run.stdout.find("guarantee:"):].split("\n")
            expected = ["guarantee: %d if %d, proved for each of the %d draws of %d of the %d "
                        "numbers" % (t, p, len(list(itertools.combinations(numbers, p))), p,
                                     len(numbers)),
                        "tickets: %d" % len(tickets)]
            if t == p:
                expected.append("Schoenheim bound: %d" % schoenheim(len(numbers), k, t))
                if len(tickets) < schoenheim(len(numbers), k, t):
                    problems.append("fewer tickets than the Schoenheim bound")
            else:
                expected.append(report[2])
            expected += table(numbers, best_counts(numbers, tickets, t, k), t, k) + [""]
            if report != expected:
                problems.append("the report\n  " + "\n  ".join(report) + "\nnot\n  " +
                                "\n  ".join(expected))
            print("%-4s %s: %d tickets" % ("FAIL" if problems else "ok", name, len(tickets)))
            failures += ["%s: %s" % (name, problem) for problem in problems]
            failed += 1 if problems else 0
    for failure in failures:
        print(failure)
    print("%d passed, %d failed" % (len(CASES) - failed, failed))
    return 1 if failures else 0


def greedy_cover(v, k, t, p):
    """A plain wheel on 0..v-1: for each P-set not yet met, in order, a ticket
    of its first T points and the smallest others."""
    tickets = []
    for s in itertools.combinations(range(v), p):
        if best_match(s, tickets) < t:
            ticket = list(s[:t])
            ticket += [x for x in range(v) if x not in ticket][:k - t]
            tickets.append(tuple(sorted(ticket)))
    return tickets


def fixtures():
    cases = []
    for v, k, t, p in [(7, 3, 2, 2), (8, 4, 3, 3), (9, 4, 2, 3), (10, 5, 3, 4), (8, 5, 4, 4),
                       (9, 3, 2, 2), (10, 4, 2, 4), (7, 4, 4, 4), (6, 3, 3, 3)]:
        points = list(range(v))
        cover = greedy_cover(v, k, t, p)
        cases.append(("a plain cover", v, k, t, p, cover))
        cases.append(("a plain cover less its first ticket", v, k, t, p, cover[1:]))
        cases.append(("a plain cover less its last ticket", v, k, t, p, cover[:-1]))
        cases.append(("a plain cover's second half", v, k, t, p, cover[len(cover) // 2:]))
        # Every ticket that meets one P-set in fewer than T: that set
        # alone is missed where every other one still meets a ticket in T.
        sets = list(itertools.combinations(points, p))
        for missing in (sets[0], sets[len(sets) // 2], sets[-1]):
            tickets = [c for c in itertools.combinations(points, k)
                       if len(set(c).intersection(missing)) < t]
            if missed_sets(points, tickets, t, p) == [missing]:
                cases.append(("all tickets but those meeting %s in %d" % (list(missing), t),
                              v, k, t, p, tickets))
    print("// Generated by tests/wheel_reference.py fixtures: sets of tickets on the")
    print("// points 0..V-1, each with how many P-sets no ticket meets in T and the")
    print("// first of them in ascending order, and the counts of m-sets by their")
    print("// best ticket's matches, m from T to K, all found with itertools: for the")
    print("// wheel module's check and statistics. Rows: name, shape {V, K, T, P},")
    print("// tickets, P-sets missed, the first missed, counts.")
    for name, v, k, t, p, tickets in cases:
        missed = missed_sets(list(range(v)), tickets, t, p)
        counts = best_counts(list(range(v)), tickets, t, k)
        flat = ", ".join(str(x) for ticket in tickets for x in ticket)
        print("    {\"%s\",\n     {%d, %d, %d, %d},\n     {%d, {%s}},\n     %d,\n     {%s},\n"
              "     {%s}}," % (name, v, k, t, p, k, flat, len(missed),
                               ", ".join(str(x) for x in missed[0]) if missed else "",
                               ", ".join("{" + ", ".join(map(str, row)) + "}"
                                         for row in counts)))


def main(arguments):
    if len(arguments) >= 2 and arguments[0] == "check":
        # The emulator, if any, starts the tool.
        return check(arguments[2:] + arguments[1:2])
    if arguments == ["fixtures"]:
        fixtures()
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
