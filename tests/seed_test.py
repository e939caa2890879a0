#!/usr/bin/env python3
"""Seeds against independent references, at process level:

1. The seed of a text, rebuilt here with hashlib from the manual's words
   (SEEDS), gives through --random-source the same tickets as --seed-text,
   and --save-seed saves exactly it: for an ASCII text, one with blanks and a
   line end, and one in UTF-8 (and one that is no UTF-8 at all, but under
   Wine, whose command line is UTF-16).
2. The tickets of every form of the main form (L, M, games, --draws, -u,
   --lf) from one seed file and from one text, stored as sums of the ticket
   file: a seed gives the same tickets in every later 1.x version, so none
   of these may ever change.

    seed_test.py [EMULATOR...] TICKETGEN

runs the tool as given, under its emulator where it is cross-built
(qemu-user, Wine), so the same sums hold on every system.
"""
import hashlib
import os
import subprocess
import sys
import tempfile


def seed_of_text(text):
    """The manual's lines: SHA-256 of label, counter and text, block after block."""
    blocks = (hashlib.sha256(b"ticketgen --seed-text" + i.to_bytes(4, "big") + text).digest()
              for i in range(65))
    return b"".join(blocks)[:2068]


# Texts as the command line carries them.
TEXTS = [
    b"2026-12-19: 4 8 15 16 23 42",
    b" two blanks  and a line end\n",
    "\u03a9\u03bc\u03ad\u03b3\u03b1 \U0001f3b2 \u00fcber".encode(),
]
NOT_UTF8 = b"caf\xe9"  # Latin-1: any bytes, on a system whose arguments are bytes

# The seed file: byte i is (151 i + 7) mod 256, every byte value.
SEED_FILE = bytes((i * 151 + 7) & 255 for i in range(2068))
PROMISED_TEXT = b"2026-12-19: 4 8 15 16 23 42"

# Each form of the main form, and the SHA-256 of the ticket file it writes,
# from the seed file and from the text.
# -u M 2000 skips two repeats from each seed; -u -g 2/5+1/3 30 writes every
# ticket of the game once.
PROMISED = [
    ("L 300", "1f2c912b3b387cafe71f36eab03ca8d24e9d2373f45eb188775c8e7c66ec8ba5",
     "29a3858fd61f97f791d7a2b960b528b84379ef8fbe447261c770bd0387b5e345"),
    ("M 300", "b7d692ccb9f1b56a9b9f70382927159b461b147e66a51deec0407ba213b5d778",
     "2e31f5ddf02a0cdc07b6bbad08d3d8062d8e6d51651f6cd816833ae0d9e5fc88"),
    ("-g 5/50+2/12 300", "f56774f7cf62524c0984f4adc310f5d98ece438d554959fe1472f3686fa12185",
     "a7a1b39a1a877ec88ccaca446fca7cb57ed120aaeca982079c2ac430085e14ff"),
    ("-g 20/80 300", "70fb9866ad8b5aa71b3858677c46555c33cb28603eab39933d166434503195fe",
     "9cd3c35e6c9c76766918062025a48981014682ec38429aa8bec108a245aedbcf"),
    ("--draws M 300", "97eb9dd2c278d5134b942fa4238d2a25ea8b4e062af01bc31fc75313b03aec94",
     "2624366ab4faf1d334f23962609f143927db99c6fb89b24ef08d1b0be6aff88d"),
    ("--draws -g 5/50+2/12 300", "74ff3e8f83521d3189700d2273805ad92b1d0017185991eb6b355b5992e398eb",
     "7cc7e67988be40f0e0f860a662a692f68cf6818154e99958f7d4b6ede2a94cfb"),
    ("-u M 2000", "ab4792441371e701a3bc2c5f5b6dd02f85647d7a10bf8340212fe262d227acae",
     "076538be967f264550ce25f2dc96e0d688df19fe5b063318e22457762d0df6e2"),
    ("-u -g 2/5+1/3 30", "9537ddd361aa7bbef01951f678d32e50dcec7a9481323ee4d0cb3e8f00ddda4b",
     "17f78ddb01c05e2045c87cea19e2509edbe421912e18152cc69d9683589696fc"),
    ("-u --draws -g 6/49 300", "a61cebe2a8ad48913f44390095d8ea854310bb27645edfd851b81d48509ccf16",
     "8f8a79f80cd74ef59aa2258212f52f77abd11afe09961d31c76fb23275b1f83d"),
    ("--lf L 300", "256be9968733accfdfff8d9fb1412af7733a3d08199df0286fdb0e5b0a239522",
     "d9bc2511dcf5d950619bc03c7c531d2a957565db68ec864f2292d4632cd0b016"),
    ("--lf --draws -g 5/50+2/12 300",
     "707627acb5c0260d84a0f2e122c18937e3c6963a4b5327cdc92fc822979bb7c5",
     "e266a8237fe252bb3c6381592918dc24330a5f8466f475bd9f3c14204f696724"),
]


def main():
    # The runs start in a scratch folder.
    tool = [os.fsencode(a) for a in sys.argv[1:-1]] + [os.fsencode(os.path.abspath(sys.argv[-1]))]
    wine = any(os.path.basename(a).startswith(b"wine") for a in tool[:-1])
    # Wine hands a program its arguments as UTF-16 converted from the locale's bytes.
    env = dict(os.environ, LC_ALL="C.UTF-8")
    failed = []
    passed = 0

    def check(ok, what):
        nonlocal passed
        print(("ok    " if ok else "FAIL  ") + what)
        if ok:
            passed += 1
        else:
            failed.append(what)

    with tempfile.TemporaryDirectory() as folder:
        def path(name):
            return os.path.join(folder, name)

        def run(arguments):
            """The ticket file f that a run with `arguments` (text) writes."""
            if os.path.exists(path("f")):
                os.remove(path("f"))
            words = [a if isinstance(a, bytes) else a.encode() for a in arguments]
            done = subprocess.run(tool + [b"-q"] + words + [b"f"], cwd=folder, env=env,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, check=False)
            if done.returncode != 0:
                print(f"      status {done.returncode}: {done.stderr!r}")
                return b""
            with open(path("f"), "rb") as f:
                return f.read()

        texts = TEXTS + ([] if wine else [NOT_UTF8])
        for text in texts:
            with open(path("seed.bin"), "wb") as f:
                f.write(seed_of_text(text))
            for form in (["L", "300"], ["-u", "--draws", "-g", "5/50+2/12", "100"]):
                from_text = run([b"--seed-text=" + text] + form)
                from_file = run(["--random-source=seed.bin"] + form)
                check(from_text != b"" and from_text == from_file,
                      f"--seed-text={text!r} {' '.join(form)}: the tickets of hashlib's seed")
            if os.path.exists(path("saved.bin")):
                os.remove(path("saved.bin"))
            run([b"--seed-text", text, "--save-seed=saved.bin", "M", "1"])
            with open(path("saved.bin"), "rb") as f:
                check(f.read() == seed_of_text(text),
                      f"--seed-text={text!r} --save-seed: hashlib's seed saved")

        with open(path("seed.bin"), "wb") as f:
            f.write(SEED_FILE)
        for form, from_file, from_text in PROMISED:
            for seed, expected in (("--random-source=seed.bin", from_file),
                                   (b"--seed-text=" + PROMISED_TEXT, from_text)):
                got = hashlib.sha256(run([seed] + form.split())).hexdigest()
                shown = seed if isinstance(seed, str) else seed.decode()
                check(got == expected, f"{shown} {form}: {got}")

    print(f"{passed} passed, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
