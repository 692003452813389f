#!/usr/bin/python3
"""Writes data/names_by_year.tsv from the tables of the names of the newborn by year that ISTAT's
name counter gives (one table of each sex, tab-separated: NOME, then one column for each year of
birth, each the percentage of that year's newborn of that sex given the name).

The names are written as Italian writes them, by the rules of tools/clean-newborn-names.py
(MARTINA -> Martina, NICOLO' -> Nicolò); a name those rules cannot write is refused, as is a
percentage that is not a number from 0 to 100 or a year whose names add up to 100 % or more.
Lines: year, sex, name, percent, by year, then sex, then the order of the source.

  names-by-year.py FEMALE_TABLE MALE_TABLE > data/names_by_year.tsv
"""
import importlib.util
import pathlib
import sys


def cleaning():
    path = pathlib.Path(__file__).with_name("clean-newborn-names.py")
    where = importlib.util.spec_from_file_location("clean_newborn_names", path)
    module = importlib.util.module_from_spec(where)
    where.loader.exec_module(module)
    return module


def read(path, written):
    lines = open(path, encoding="utf-8").read().splitlines()
    header = lines[0].split("\t")
    if header[0] != "NOME":
        sys.exit(f"{path}: the header does not start with NOME")
    years = [int(y) for y in header[1:]]
    rows = {}
    for number, line in enumerate(lines[1:], 2):
        fields = line.split("\t")
        name = written(fields[0])
        if name is None or len(fields) != len(header):
            sys.exit(f"{path}:{number}: {fields[0]!r} cannot be written or lacks a year")
        for year, text in zip(years, fields[1:]):
            percent = float(text)
            if not 0 < percent < 100:
                sys.exit(f"{path}:{number}: {text!r} is not a percentage")
            rows.setdefault(year, []).append((name, text))
    for year, names in rows.items():
        if sum(float(p) for _, p in names) >= 100:
            sys.exit(f"{path}: the names of {year} add up to 100 % or more")
    return rows


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    written = cleaning().written
    tables = {"F": read(argv[1], written), "M": read(argv[2], written)}
    print("year\tsex\tname\tpercent")
    for year in sorted(set(tables["F"]) | set(tables["M"])):
        for sex in ("F", "M"):
            for name, percent in tables[sex].get(year, []):
                print(f"{year}\t{sex}\t{name}\t{percent}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
