#!/usr/bin/python3
"""Writes data/surnames.tsv and data/surnames_regional.tsv.

  make-surnames.py FAKER_IT_LOCALE_JS LAST_NAMES_BY_PROVINCE_CJS REPOSITORY

The names: the ranked list tools/names/surnames.txt (532), then the surnames that are among the
ten commonest of a province (@italia-tools/faker) and not yet listed, ranked by how many provinces
have them, then the Italian surnames of @faker-js/faker's Italian locale not yet listed, unranked.
Only names written as Italian writes them are kept (each word capitalised, joined by a space or an
apostrophe), and none of tools/names/added.tsv, which data/names_added.tsv adds.

National shares, which are published for the commonest only:
- the ten commonest at their published shares: Rossi 0.19 % of residents (0.21 % of those with an
  Italian surname), with the others at
  Rossi's share times their count over Rossi's in the national counts of telephone subscribers
  (around.bari.it: Rossi 77,913, Ferrari 44,693, Esposito 35,635, ...), except Russo, put at
  0.26 %, ahead of Rossi, as municipal registries count about 100 Russo for 70 Rossi;
- the rest our estimate: ranks 11 on by Zipf's law with the exponent 0.1, the unranked all at the
  share of the last rank, scaled so that all add up to 100 %. Italy has some 350,000 surnames;
  a list of a few thousand must give its tail more than each has in life, which is why the tail
  is nearly flat (a share of 0.06 % at rank 11 to 0.03 % at the end).

Regional: a surname among the ten commonest of a province weighs more for those born in its
region, by 1 + 6 x the mean over the region's provinces of (11 - rank) / 10 (0 where it is not
among them): Ferrari, first or second in four of the nine provinces of Emilia-Romagna, weighs
4 times as much there. The base weights are then fitted (ten rounds of scaling) so that the
national shares, each region weighed by its residents (data/population.tsv and data/regions.tsv),
come out as above. The factor 6 is our estimate: the provinces' top tens say where a surname is
common, not how much; as Ferrari is as common in Lombardy and Liguria by them, 13 % of the
Ferraris are born in Emilia-Romagna (7 % of all residents), where about a quarter of Ferrari
families live.
"""
import collections
import csv
import re
import sys

LOWER = "a-zàèéìíòóù"
WELL_FORMED = re.compile(f"^[A-Z][{LOWER}]*(?:(?: |')[A-Z][{LOWER}]*)*$")
# Shares among those with Italian surnames, about 92 % of the residents: the foreign citizens born
# abroad bear the surnames of their state (data/foreign_names.tsv).
ITALIAN_SURNAMES = 0.92
ROSSI = 0.0019 / ITALIAN_SURNAMES
TOP = {"Russo": 0.0026 / ITALIAN_SURNAMES, "Rossi": ROSSI}
COUNTS = {"Rossi": 77913, "Ferrari": 44693, "Esposito": 35635, "Bianchi": 31620,
          "Romano": 29508, "Colombo": 28825, "Bruno": 27272, "Ricci": 24984, "Marino": 23726}
EXPONENT = 0.1
REGIONAL = 6
SCALE = 10**9
REGION_NAMES = {"Emilia Romagna": "Emilia-Romagna", "Trentino Alto Adige": "Trentino-Alto Adige"}


def tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    faker_js, provinces_cjs, repo = argv[1:]
    listed = [l for l in open(f"{repo}/tools/names/surnames.txt", encoding="utf-8").read().split("\n")
              if l and not l.startswith("#")]
    published = [n for n in listed if n in TOP or n in COUNTS]
    if len(published) != 10:
        print(f"make-surnames: {published} are not the ten published", file=sys.stderr)
        return 1
    ranked = published + [n for n in listed if n not in published]
    text = open(provinces_cjs, encoding="utf-8").read()
    provinces = [(m.group(1), [s for s in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2))])
                 for m in re.finditer(r'\{region:"([^"]*)",province:"[^"]*",surnames:\[([^\]]*)\]\}',
                                      text)]
    if len(provinces) < 100:
        print(f"make-surnames: {len(provinces)} provinces read", file=sys.stderr)
        return 1
    # The surnames of tools/names/added.tsv come into the list from data/names_added.tsv.
    added = {l.split("\t")[1] for l in open(f"{repo}/tools/names/added.tsv", encoding="utf-8")
             if l.startswith("surnames\t")}
    seen = set(ranked) | added
    in_provinces = collections.Counter(s for _, names in provinces for s in names
                                       if WELL_FORMED.match(s))
    extra = sorted((s for s in in_provinces if s not in seen), key=lambda s: (-in_provinces[s], s))
    ranked += extra
    seen |= set(extra)
    locale = open(faker_js, encoding="utf-8").read()
    generic = re.search(r"last_name:\{generic:`([^`]*)`", locale).group(1).split(".")
    unranked = [s for s in generic if WELL_FORMED.match(s) and s not in seen]
    names = ranked + unranked

    # National shares.
    share = {}
    for name in names[:10]:
        share[name] = TOP.get(name, ROSSI * COUNTS.get(name, 0) / COUNTS["Rossi"])
    tail = {name: (rank + 1) ** -EXPONENT for rank, name in enumerate(ranked) if rank >= 10}
    last = len(ranked) ** -EXPONENT
    tail.update({name: last for name in unranked})
    rest = 1 - sum(share.values())
    tail_sum = sum(tail.values())
    share.update({name: rest * w / tail_sum for name, w in tail.items()})

    # Regions: their residents, and each surname's factor in each.
    regions = {r["province"]: r["region"] for r in tsv(f"{repo}/data/regions.tsv")}
    province_of = {r["COMU_COD"]: r["COMU_PROV"] for r in tsv(f"{repo}/data/comuni.tsv")}
    residents = collections.Counter()
    for row in tsv(f"{repo}/data/population.tsv"):
        if row["code"] in province_of:
            residents[regions[province_of[row["code"]]]] += int(row["population"])
    per_region = collections.defaultdict(list)
    for region, top in provinces:
        per_region[REGION_NAMES.get(region, region)].append(top)
    unknown = set(per_region) - set(residents)
    if unknown:
        print(f"make-surnames: regions {sorted(unknown)} unknown", file=sys.stderr)
        return 1
    factor = collections.defaultdict(dict)
    for region, tops in per_region.items():
        boost = collections.Counter()
        for top in tops:
            for rank, name in enumerate(top):
                if name in share:
                    boost[name] += (10 - rank) / 10 / len(tops)
        for name, b in boost.items():
            factor[region][name] = round(1 + REGIONAL * b, 3)

    # Base weights such that the regions, each by its residents, give the national shares.
    base = dict(share)
    total_residents = sum(residents.values())
    for _ in range(10):
        achieved = collections.Counter()
        for region, people in residents.items():
            f = factor.get(region, {})
            weights = {n: base[n] * f.get(n, 1) for n in names}
            s = sum(weights.values())
            for n, w in weights.items():
                achieved[n] += people / total_residents * w / s
        base = {n: base[n] * share[n] / achieved[n] for n in names}
    scale = SCALE / sum(base.values())
    with open(f"{repo}/data/surnames.tsv", "w", encoding="utf-8", newline="\n") as out:
        out.write("name\tweight\n")
        for n in names:
            out.write(f"{n}\t{max(1, round(base[n] * scale))}\n")
    with open(f"{repo}/data/surnames_regional.tsv", "w", encoding="utf-8", newline="\n") as out:
        out.write("region\tname\tfactor\n")
        for region in sorted(factor):
            for n in sorted(factor[region]):
                out.write(f"{region}\t{n}\t{factor[region][n]}\n")
    ferrari = {r: residents[r] * factor.get(r, {}).get("Ferrari", 1) for r in residents}
    print(f"make-surnames: {len(names)} surnames ({len(ranked)} ranked), "
          f"{sum(len(f) for f in factor.values())} regional factors; Ferraris born in "
          f"Emilia-Romagna about {ferrari['Emilia-Romagna'] / sum(ferrari.values()):.0%}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
