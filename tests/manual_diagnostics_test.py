#!/usr/bin/env python3
"""The manual's DIAGNOSTICS against the diagnostics in the code.

Every string literal of the tool's code that reads as words (two or more, as
a diagnostic's pieces do) must occur in the DIAGNOSTICS section of the manual
as mandoc renders it, its blanks aside: so a diagnostic added or reworded in
the code, in any file, needs its entry in the manual. The literals are read
from every source file of the tool (not its tests), wherever a diagnostic's
text lives; comments, static_assert messages and texts with a line end (the
help and the usage) are not diagnostics, nor are the few texts of the tool's
ordinary output listed below.

    manual_diagnostics_test.py MANDOC MANUAL SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys

# The code's directories and files whose literals are read.
SOURCES = ["driver", "game", "wheel", "platform", "hash", "ISAACP", "CryptAPI2", "main.cc"]

# Texts of the tool's output on standard output, not diagnostics: the name of
# standard input in --check -n, and the wheel's report.
NOT_DIAGNOSTICS = {
    "(standard input)",
    ", proved for each of the",
    "draws of",
    "drawn of the",
    ": % of such draws whose best ticket matches",
}

ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", '"': '"', "'": "'", "?": "?"}


def unescape(body):
    return re.sub(
        r"\\(x[0-9A-Fa-f]+|.)",
        lambda m: chr(int(m.group(1)[1:], 16)) if m.group(1)[0] == "x" else ESCAPES.get(m.group(1), m.group(1)),
        body,
    )


def literals(text):
    """(line, literal, text before it on its line) of each string literal, comments skipped."""
    found = []
    i, line = 0, 1
    pattern = re.compile(
        r'//[^\n]*|/\*.*?\*/|\'(?:\\.|[^\'\\\n])*\'|R"([^(\s]*)\((.*?)\)\1"|"((?:\\.|[^"\\\n])*)"|\n',
        re.S,
    )
    for m in pattern.finditer(text):
        token = m.group(0)
        if token == "\n":
            line += 1
            continue
        start_of_line = text.rfind("\n", 0, m.start()) + 1
        before = text[start_of_line : m.start()]
        if token.startswith('R"'):
            found.append((line, m.group(2), before))
        elif token.startswith('"'):
            found.append((line, unescape(m.group(3)), before))
        line += token.count("\n")
    return found


def rendered_diagnostics(mandoc, manual):
    text = subprocess.run(
        [mandoc, "-Tascii", "-Owidth=200", manual], check=True, capture_output=True, text=True
    ).stdout
    text = re.sub(r".\x08", "", text)  # bold and underline
    start = text.index("\nDIAGNOSTICS\n")
    end = text.index("\n", text.index("\nSEE ALSO\n", start) - 1)
    return " ".join(text[start:end].split())


def main():
    mandoc, manual, source_dir = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    section = rendered_diagnostics(mandoc, manual)
    files = []
    for name in SOURCES:
        path = source_dir / name
        files += [path] if path.is_file() else sorted(path.rglob("*"))
    missing, read = [], 0
    for path in files:
        if path.suffix not in (".cc", ".h") or path.stem.endswith("_test"):
            continue
        for line, literal, before in literals(path.read_text(encoding="utf-8")):
            if "static_assert" in before:
                continue
            if "\n" in literal and not literal.startswith("ticketgen: "):
                continue
            text = " ".join(literal.removeprefix("ticketgen: ").split())
            if not re.search(r"[A-Za-z]{2,} [A-Za-z]", text) or text in NOT_DIAGNOSTICS:
                continue
            read += 1
            if text not in section:
                missing.append(f"{path.relative_to(source_dir)}:{line}: {text}")
    if read < 50:
        print(f"only {read} texts read from the code: is SOURCE_DIR right?")
        return 1
    if missing:
        print("Diagnostic texts of the code that the manual's DIAGNOSTICS does not show:")
        print("\n".join(missing))
        return 1
    print(f"{read} diagnostic texts of the code, each in the manual's DIAGNOSTICS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
