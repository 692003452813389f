"""Reads a --defects run against the same run without it and against --check of it.

    bulk_defects.py DEFECTS.tsv PLAIN.tsv CHECKED.tsv STRICT

Every row without a defect is the plain run's row with an empty last field and is valid; every
row with one is the plain run's person but for its code (and, for place-date and place-later,
the place the code names), and --check gives exactly its defect as the reason. STRICT is 1 when
the check ran with --strict, which gives place-later its own word; without it a place that began
after the birth date is a place-date. Prints the share of rows with a defect and a count of each.
"""
import sys

KINDS = {"check", "month", "day", "date", "place", "place-date", "place-later", "surname",
         "given-name", "sex", "length", "character"}
PLACE_FIELDS = {4, 5, 6}  # birthplace, province, cadastral_code
TAX_CODE = 9


def main():
    defects_path, plain_path, checked_path, strict = sys.argv[1:5]
    strict = strict == "1"
    failures = []
    counts = {}
    rows = 0
    with open(defects_path, encoding="utf-8") as defects, \
            open(plain_path, encoding="utf-8") as plain, \
            open(checked_path, encoding="utf-8") as checked:
        header = defects.readline().rstrip("\n").split("\t")
        plain_header = plain.readline().rstrip("\n").split("\t")
        if header != plain_header + ["defect"]:
            failures.append(f"header {header}")
        check_header = checked.readline().rstrip("\n").split("\t")
        result_at = check_header.index("result")
        for line, plain_line, check_line in zip(defects, plain, checked):
            rows += 1
            fields = line.rstrip("\n").split("\t")
            person = plain_line.rstrip("\n").split("\t")
            result = check_line.rstrip("\n").split("\t")[result_at]
            defect = fields[-1]
            counts[defect] = counts.get(defect, 0) + 1
            if defect == "":
                expected, kept = "valid", range(10)
            elif defect in KINDS:
                expected = "place-date" if defect == "place-later" and not strict else defect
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
            if result != expected:
                failures.append(f"row {rows}: {fields[TAX_CODE]} ({defect or 'none'}) is "
                                f"read back as {result}")
            if len(failures) > 10:
                break
        for rest in (defects, plain, checked):
            if rest.readline():
                failures.append("the three files do not have the same rows")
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
