#!/usr/bin/python3
"""Splits a Markdown page into the recipes the documentation's test runs.

    doc_blocks.py PAGE OUT_DIR

Writes, for the N-th sh or bash block of PAGE, OUT_DIR/N.sh (its text) and OUT_DIR/N.meta (one
line: the page's line of the block's fence, then what the comment line just before the fence
says: "run", "exit STATUS" or "not-run WHY"), and OUT_DIR/N.out for the text block that a
"<!-- recipe: output -->" line puts after it: what the block must write. docs/testing.md says
what the marks mean.
"""
import re
import sys
from pathlib import Path

MARK = re.compile(r"<!-- recipe: (.*) -->$")
FENCE = re.compile(r"```(\w*)$")


def blocks(lines):
    """Yields (fence line number, language, mark, text) for each fenced block of the page."""
    mark, inside = None, None
    for number, line in enumerate(lines, 1):
        if inside is not None:
            if line == "```":
                yield inside[0], inside[1], inside[2], "".join(l + "\n" for l in inside[3])
                inside = None
            else:
                inside[3].append(line)
            continue
        fence = FENCE.match(line)
        if fence:
            inside = (number, fence.group(1), mark, [])
            mark = None
        elif line.strip():
            found = MARK.match(line.strip())
            mark = found.group(1) if found else None


def main():
    page, out = Path(sys.argv[1]), Path(sys.argv[2])
    count = 0
    last = None
    for number, language, mark, text in blocks(page.read_text(encoding="utf-8").splitlines()):
        if language in ("sh", "bash"):
            count += 1
            last = count
            if mark is None:
                meta = "run"
            elif re.fullmatch(r"exit \d+", mark):
                meta = mark
            elif re.fullmatch(r"not run \(.+\)", mark):
                meta = "not-run " + mark[len("not run (") : -1]
            else:
                sys.exit(f"{page}:{number}: unknown recipe mark '{mark}'")
            (out / f"{count}.sh").write_text(text, encoding="utf-8")
            (out / f"{count}.meta").write_text(f"{number} {meta}\n", encoding="utf-8")
        elif mark == "output":
            if last is None or (out / f"{last}.out").exists():
                sys.exit(f"{page}:{number}: an output block follows no recipe of its own")
            (out / f"{last}.out").write_text(text, encoding="utf-8")
        elif mark is not None:
            sys.exit(f"{page}:{number}: a recipe mark before a {language or 'plain'} block")


if __name__ == "__main__":
    main()
