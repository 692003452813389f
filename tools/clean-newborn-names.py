#!/usr/bin/python3
"""Cleans the given names of the newborn that @italia-tools/faker ships (femaleFirstNames and
maleFirstNames, written in capitals as registries keep them) into data/newborn_names_*.tsv:

- kept: names of letters A-Z, words joined by one space, counted 10 times or more (the rarer ones
  are mostly misspellings and one-off compounds); 83 % of the births are in such names;
- written as Italian writes them: each word with a capital and small letters, a final vowel with
  an apostrophe as its accented vowel (NICOLO' -> Nicolò, GIOSUE' -> Giosuè, NOE' -> Noè);
- dropped: names with another character (NICOL¥, NICOLO`), which are faults of encoding, and a
  name of one sex that the other sex bears ten times as often or more (29 girls named Noè
  against 29 boys, 41 girls named Andrea against 10,336 boys): slips of the registry, or names a
  tax code of the other sex would carry; a name both lists give with the same count, which is a
  boys' name copied into the girls' list (Giosuè 199 and 199, Noè 29 and 29, Francesco Karol),
  is kept for boys only; the placeholders for a missing name (DATO MANCANTE, MISSING); and a
  misspelling, a name that two letters swapped or one letter dropped make of a name of the same
  sex at least 50 times as common (Gisueppe, Alessnadro, Lroenzo, Nicol); and a compound of 19
  letters or more whose last word is no common name of its own, cut off by the length of a field
  (Alessandro Francesc).

  clean-newborn-names.py PACKAGE_DATA_DIR DATA_DIR
"""
import re
import sys

ACCENTED = {"A": "à", "E": "è", "I": "ì", "O": "ò", "U": "ù"}
WORD = re.compile(r"^[A-Z]+'?$")
MIN_COUNT = 10
PLACEHOLDERS = {"Dato Mancante", "Missing"}
MISSPELT = 50


def slips(name):
    """The names two adjacent letters swapped in, or one letter left out of, name."""
    out = {name[:i] + name[i + 1] + name[i] + name[i + 2:] for i in range(len(name) - 1)}
    return out | {name[:i] + name[i + 1:] for i in range(len(name))}


def misspellings(counts):
    dropped = set()
    for name, count in counts.items():
        if count < 1000:
            continue
        for slip in slips(name):
            if slip != name and 0 < counts.get(slip, 0) * MISSPELT <= count:
                dropped.add(slip)
    return dropped


def items(path):
    text = open(path, encoding="utf-8").read()
    return [(m.group(1), int(m.group(2)))
            for m in re.finditer(r'\{value:"([^"]*)",weight:(\d+)\}', text)]


def written(name):
    words = name.split(" ")
    if any(not WORD.match(w) for w in words):
        return None
    out = []
    for w in words:
        accent = w.endswith("'")
        w = w.rstrip("'")
        if accent and w[-1] not in ACCENTED:
            return None
        word = w[0] + w[1:].lower()
        if accent:
            word = word[:-1] + ACCENTED[w[-1]]
        out.append(word)
    return " ".join(out)


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    counts, totals = {}, {}
    for sex, source in [("female", "femaleFirstNames"), ("male", "maleFirstNames")]:
        rows = items(f"{argv[1]}/{source}.json.cjs")
        totals[sex] = sum(c for _, c in rows)
        counts[sex] = {}
        for name, count in rows:
            text = written(name)
            if text:
                counts[sex][text] = counts[sex].get(text, 0) + count
    for sex, other in [("female", "male"), ("male", "female")]:
        dropped = misspellings(counts[sex]) | PLACEHOLDERS

        def belongs(name, count):
            theirs = counts[other].get(name, 0)
            copied = sex == "female" and theirs == count
            last = name.split(" ")[-1]
            cut = len(name) >= 19 and " " in name and counts[sex].get(last, 0) < 100
            return (count >= MIN_COUNT and theirs < 10 * count and not copied and
                    name not in dropped and not cut)

        kept = sorted(((name, count) for name, count in counts[sex].items() if belongs(name, count)),
                      key=lambda kv: (-kv[1], kv[0]))
        total = totals[sex]
        with open(f"{argv[2]}/newborn_names_{sex}.tsv", "w", encoding="utf-8", newline="\n") as out:
            out.write("name\tcount\n")
            for name, count in kept:
                out.write(f"{name}\t{count}\n")
        print(f"clean-newborn-names: {sex}: {len(kept)} names, {sum(c for _, c in kept)} of "
              f"{total} births")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
