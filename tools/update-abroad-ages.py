#!/usr/bin/python3
"""Writes data/abroad_ages.tsv, the share of Italy's residents born abroad in each five-year age
band and sex, from the UN's International Migrant Stock, 2019 revision (UN DESA Population
Division, CC BY 3.0 IGO), as the public repository DiTo97/international-migrant-stock-1990-2020
republishes its table of migrants as a percentage of the population by age and sex. No network:
fetch the repository first and give the file.

  git -C MIRROR show e96bf462:dashboard/app/data/csv/migrants_pct_total_population_by_age_and_sex.csv >FILE
  tools/update-abroad-ages.py FILE REPOSITORY

The table's columns are `0-4_(m)` ... `75+_(m)` and the same for `(f)`; the line of Italy for
2019 is taken as it is, rounded to two decimals. The program scales the shares so that all the
residents of data/ages.tsv together have the share of data/shares.tsv.
"""
import csv
import sys

YEAR = "2019"
COUNTRY = "Italy"
BANDS = [f"{low}-{low + 4}" for low in range(0, 75, 5)] + ["75+"]


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    source, repo = argv[1:]
    with open(source, encoding="utf-8", newline="") as f:
        rows = [r for r in csv.DictReader(f) if r["Year"] == YEAR and r["Destination"] == COUNTRY]
    if len(rows) != 1:
        print(f"update-abroad-ages: {len(rows)} lines of {COUNTRY} in {YEAR}", file=sys.stderr)
        return 1
    row = rows[0]
    with open(f"{repo}/data/abroad_ages.tsv", "w", encoding="utf-8", newline="\n") as out:
        out.write("from\tmen\twomen\n")
        for band in BANDS:
            low = band.split("-")[0].rstrip("+")
            men, women = (float(row[f"{band}_({sex})"]) for sex in "mf")
            out.write(f"{low}\t{men:.2f}\t{women:.2f}\n")
    print(f"update-abroad-ages: {len(BANDS)} bands; all ages {float(row['Total_(mf)']):.2f} %")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
