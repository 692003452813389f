"""Reads a --defects run against the same run without it and against --check of it.

    bulk_defects.py DEFECTS.tsv PLAIN.tsv CHECKED.tsv [STRICTLY_CHECKED.tsv]

Every row without a defect is the plain run's row with an empty last field and is valid; every
row with one is the plain run's person but for its code (and, for place-date and place-later,
the place the code names), and --check gives exactly its defect as the reason. A checker with a
column notes takes a place that began after the birth date for valid, with the note place-later,
and notes nothing on any other row; one without it calls that place a place-date. Under
--strict (STRICTLY_CHECKED) every row's reason is its own defect's word. Prints the share of rows
with a defect and a count of each.
"""
import sys

KINDS = {"check", "month", "day", "date", "place", "place-date", "place-later", "surname",
         "given-name", "sex", "length", "character"}
PLACE_FIELDS = {4, 5, 6}  # birthplace, province, cadastral_code
TAX_CODE = 9


def read_back(path, strict):
    """Each record's (result, notes), notes None for a checker without them."""
    with open(path, encoding="utf-8") as checked:
        header = checked.readline().rstrip("\n").split("\t")
        result_at = header.index("result")
        notes_at = header.index("notes") if "notes" in header else None
        for line in checked:
            fields = line.rstrip("\n").split("\t")
            yield fields[result_at], None if strict or notes_at is None else fields[notes_at]


def expected_back(defect, notes_known, strict):
    if defect == "":
        return "valid", ""
    if defect == "place-later" and not strict:
        return ("valid", "place-later") if notes_known else ("place-date", "")
    return defect, ""


def main():
    defects_path, plain_path, checked_path = sys.argv[1:4]
    strict_path = sys.argv[4] if len(sys.argv) > 4 else None
    failures = []
    counts = {}
    rows = 0
    checked = read_back(checked_path, False)
    strictly = read_back(strict_path, True) if strict_path else None
    with open(defects_path, encoding="utf-8") as defects, \
            open(plain_path, encoding="utf-8") as plain:
        header = defects.readline().rstrip("\n").split("\t")
        plain_header = plain.readline().rstrip("\n").split("\t")
        if header != plain_header + ["defect"]:
            failures.append(f"header {header}")
        for line, plain_line, back in zip(defects, plain, checked):
            rows += 1
            fields = line.rstrip("\n").split("\t")
            person = plain_line.rstrip("\n").split("\t")
            defect = fields[-1]
            counts[defect] = counts.get(defect, 0) + 1
            read = [("--check", back, expected_back(defect, back[1] is not None, False))]
            if strictly:
                strict_back = next(strictly, None)
                read.append(("--check --strict", strict_back, expected_back(defect, False, True)))
            for how, got, expected in read:
                if got is None or got[0] != expected[0] or \
                        (got[1] is not None and got[1] != expected[1]):
                    failures.append(f"row {rows}: {fields[TAX_CODE]} ({defect or 'none'}) is "
                                    f"read back by {how} as {got}, not {expected}")
            if defect == "":
                kept = range(10)
            elif defect in KINDS:
                changed = {TAX_CODE} | (PLACE_FIELDS if defect.startswith("place-") else set())
                kept = [i for i in range(10) if i not in changed]
                if fields[TAX_CODE] == person[TAX_CODE]:
                    failures.append(f"row {rows}: {defect} left the code as it was")
                if defect.startswith("place-") and fields[6] != fields[TAX_CODE][11:15]:
                    failures.append(f"row {rows}: the row shows {fields[6]}, its code another")
            else:
                failures.append(f"row {rows}: defect {defect!r}")
                continue
            if any(fields[i] != person[i] for i in kept):
                failures.append(f"row {rows}: {fields} is not the person {person}")
            if len(failures) > 10:
                break
        rests = [defects.readline(), plain.readline(), next(checked, None)]
        if strictly:
            rests.append(next(strictly, None))
        if any(rests):
            failures.append("the files do not have the same rows")
    carrying = rows - counts.get("", 0)
    share = 100 * carrying / rows if rows else 0
    if not 9.5 <= share <= 10.5:
        failures.append(f"{carrying} of {rows} rows carry a defect: {share:.3f} %")
    missing = KINDS - set(counts)
    if missing:
        failures.append(f"no row carries {sorted(missing)}")
    for failure in failures[:10]:
        print("FAIL:", failure, file=sys.stderr)
    print(f"-- {rows} rows, {carrying} with a defect ({share:.3f} %):",
          " ".join(f"{kind} {counts[kind]}" for kind in sorted(counts) if kind))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
