#!/usr/bin/python3
"""Every relative link of README.md and docs/*.md names a file that is there, and a heading of it
when it names one (#anchor, as GitHub makes anchors from headings).

    doc_links.py SOURCE_DIR
"""
import re
import sys
from pathlib import Path

LINK = re.compile(r"\]\(([^)\s]+)\)")


def anchors(page):
    """The anchors of a page's headings: lower case, punctuation dropped, spaces as dashes."""
    found = set()
    inside = False
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            inside = not inside
        elif not inside and line.startswith("#"):
            text = line.lstrip("#").strip().lower()
            found.add(re.sub(r"[^\w\- ]", "", text).replace(" ", "-"))
    return found


def main():
    source = Path(sys.argv[1])
    pages = [source / "README.md", *sorted((source / "docs").glob("*.md"))]
    broken = []
    for page in pages:
        for number, line in enumerate(page.read_text(encoding="utf-8").splitlines(), 1):
            for target in LINK.findall(line):
                if re.match(r"[a-z]+:", target):
                    continue
                path, _, anchor = target.partition("#")
                linked = (page.parent / path) if path else page
                where = f"{page.relative_to(source)}:{number}: {target}"
                if not linked.exists():
                    broken.append(f"{where}: no such file")
                elif anchor and anchor not in anchors(linked):
                    broken.append(f"{where}: no such heading")
    for line in broken:
        print("FAIL:", line, file=sys.stderr)
    print(f"-- links of {len(pages)} pages checked")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
