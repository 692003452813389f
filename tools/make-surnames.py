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

Regional: the provinces' top tens say where a surname is common; how common is our estimate.
A surname of rank k in a province is taken to be borne by 1 % / k of its residents (the
commonest of a province about 1 %, the tenth 0.1 %), the province's residents being those of
data/population.tsv in the province of its chief town (a province of 2020 that the list splits,
as Sardinia's, shared alike). Where those provinces would hold more than three quarters of the
surname's national count, they are scaled down to three quarters; the rest of its count is
spread alike over the residents of every other province. A region's factor is then its density
of the surname over that of the rest: Ferrari, first in Modena, Parma and Reggio Emilia, weighs
about 6 times as much for those born in Emilia-Romagna as for those born where it is not among
the ten. The base weights are then fitted (ten rounds of scaling) so that the national shares,
each region weighed by its residents (data/population.tsv and data/regions.tsv), come out as
above.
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
# A surname of rank k among a province's ten commonest: TOP_SHARE / k of its residents.
TOP_SHARE = 0.01
# The most of a surname's national count its provinces of the top tens may hold.
MOST_IN_TOP = 0.75
SCALE = 10**9
REGION_NAMES = {"Emilia Romagna": "Emilia-Romagna", "Trentino Alto Adige": "Trentino-Alto Adige"}
# The chief town of each province whose name is not that of its chief town in data/comuni.tsv.
CHIEF_TOWNS = {"Forlì-Cesena": "Forlì", "Pesaro Urbino": "Pesaro",
               "Barletta-Andria-Trani": "Barletta", "Massa-Carrara": "Massa",
               "Monza e Brianza": "Monza", "Verbano-Cusio-Ossola": "Verbania",
               "Carbonia-Iglesias": "Carbonia", "Medio Campidano": "Sanluri",
               "Ogliastra": "Tortolì", "Olbia-Tempio": "Olbia",
               "Reggio Emilia": "Reggio nell'Emilia", "Reggio Calabria": "Reggio di Calabria"}


def tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


def regional_factors(tops, residents, share, names):
    """For each region, the factor of each surname that is denser there than where it is not
    among the ten commonest (see the module's text)."""
    everyone = sum(residents.values())
    factor = collections.defaultdict(dict)
    for name in names:
        in_top = [(region, people * TOP_SHARE / (top.index(name) + 1), people)
                  for region, people, top in tops if name in top]
        if not in_top:
            continue
        national = share[name] * everyone
        held = sum(count for _, count, _ in in_top)
        scale = min(1, MOST_IN_TOP * national / held)
        outside = everyone - sum(people for _, _, people in in_top)
        density = (national - held * scale) / outside
        count = collections.Counter()
        top_people = collections.Counter()
        for region, c, people in in_top:
            count[region] += c * scale
            top_people[region] += people
        for region in count:
            within = count[region] + (residents[region] - top_people[region]) * density
            f = within / residents[region] / density
            if f >= 1.001:
                factor[region][name] = round(f, 3)
    return factor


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
    provinces = [(m.group(1), m.group(2),
                  [s for s in re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(3))])
                 for m in re.finditer(r'\{region:"([^"]*)",province:"([^"]*)",surnames:\[([^\]]*)\]\}',
                                      text)]
    if len(provinces) < 100:
        print(f"make-surnames: {len(provinces)} provinces read", file=sys.stderr)
        return 1
    # The surnames of tools/names/added.tsv come into the list from data/names_added.tsv.
    added = {l.split("\t")[1] for l in open(f"{repo}/tools/names/added.tsv", encoding="utf-8")
             if l.startswith("surnames\t")}
    seen = set(ranked) | added
    in_provinces = collections.Counter(s for _, _, names in provinces for s in names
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
    comuni = tsv(f"{repo}/data/comuni.tsv")
    province_of = {r["COMU_COD"]: r["COMU_PROV"] for r in comuni}
    residents = collections.Counter()
    in_province = collections.Counter()
    for row in tsv(f"{repo}/data/population.tsv"):
        if row["code"] in province_of:
            residents[regions[province_of[row["code"]]]] += int(row["population"])
            in_province[province_of[row["code"]]] += int(row["population"])
    town_province = {}
    for r in comuni:
        town_province.setdefault(r["COMU_DESCR"], r["COMU_PROV"])
    unknown = sorted({REGION_NAMES.get(r, r) for r, _, _ in provinces} - set(residents)) + \
        sorted(p for _, p, _ in provinces if CHIEF_TOWNS.get(p, p) not in town_province)
    if unknown:
        print(f"make-surnames: regions or provinces {unknown} unknown", file=sys.stderr)
        return 1
    of_today = [town_province[CHIEF_TOWNS.get(p, p)] for _, p, _ in provinces]
    listed_with = collections.Counter(of_today)
    tops = [(REGION_NAMES.get(region, region), in_province[today] / listed_with[today], top)
            for (region, _, top), today in zip(provinces, of_today)]
    factor = regional_factors(tops, residents, share, names)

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
