#!/usr/bin/python3
"""An independent reading of the persons of --population italy, from docs/bulk.md, data/ and the tax
code standard: nothing of the program is called or copied.

  italy_reference.py DATA_DIR CSV [--sex M|F] [--abroad P] [--born FROM-TO] [--age MIN-MAX]
                     [--tolerance SIGMAS] [--figures] [--today]

Checks every row of a CSV run (with its header) on its own: the names against the lists of their
sex, the birth date, the birthplace (a municipality or state that existed on the birth date, with
the name, province and code data/places.tsv gives it), the mobile, the residence (a municipality of
today, a street of the list compiled in and a house number of the forms real ones take) and the tax code, worked here from the standard. Then, over the
whole run: the share of women (by data/ages.tsv over the ages and years asked) and of the born
abroad against P, or without --abroad against the residents' share at each age and sex
(data/abroad_ages.tsv scaled to the share of data/shares.tsv), within SIGMAS standard deviations
(default 5); every year of the range that
should hold 20 persons, no day after today and no age outside the range; and, for a run of
100,000 persons or more, that birthplaces
come by population: Rome, the municipalities of under 1,000 people and those that no longer exist
each as often as their weights say, and at least 4,000 distinct birthplaces, among them ceased
municipalities and ceased states. --today holds a run of the default options against the figures
of today's residents in data/: the top states of birth, the women of two cohorts, the decades of
birth, the born abroad among children and among those of working age, the commonest surnames,
how far the names of two generations are apart, the girls of 2001 and 2019 named at their years'
published shares, and the foreign citizens' surnames. --figures prints the counts.

Exits 1 and names the first row, or the figure, that is wrong.
"""
import argparse
import bisect
import collections
import csv
import datetime
import math
import re
import statistics
import sys
import unicodedata

FIELDS = ["surname", "given_name", "birth_date", "sex", "birthplace", "province",
          "cadastral_code", "mobile", "address", "tax_code"]
MOBILE_DIGITS = r"-[0-9]{7}$"
# Municipality, street of the list (kind and name), house number as real ones are written.
ADDRESS = re.compile(r"^(.*) - (.*) ([1-9][0-9]{0,2})(/[A-D]|[A-C]| bis| ter|/[1-5])?$")
STILL = "9999-12-31"

# --- The tax code, from the standard (DM 12/03/1974, DPR 605/1973) ----------------------------
VOWELS = "AEIOU"
MONTHS = "ABCDEHLMPRST"
ODD = dict(zip("0123456789", [1, 0, 5, 7, 9, 13, 15, 17, 19, 21]))
ODD.update(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
               [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10,
                22, 25, 24, 23]))
EVEN = {c: int(c) for c in "0123456789"}
EVEN.update({c: i for i, c in enumerate("ABCDEFGHIJKLMNOPQRSTUVWXYZ")})


def plain_letters(name):
    """The letters of a name as the code reads them: an accented vowel is its vowel; apostrophes,
    spaces and anything else that is no letter A to Z are left out."""
    letters = []
    for c in name:
        base = unicodedata.normalize("NFD", c)[0].upper()
        if "A" <= base <= "Z" and (base == c.upper() or base in VOWELS):
            letters.append(base)
    return letters


def name_part(name, given):
    letters = plain_letters(name)
    consonants = [c for c in letters if c not in VOWELS]
    vowels = [c for c in letters if c in VOWELS]
    if given and len(consonants) >= 4:
        return consonants[0] + consonants[2] + consonants[3]
    return "".join(consonants + vowels + ["X"] * 3)[:3]


def check_letter(first15):
    total = sum((ODD if i % 2 == 0 else EVEN)[c] for i, c in enumerate(first15))
    return chr(ord("A") + total % 26)


def tax_code(surname, given, date, female, place):
    head = name_part(surname, False) + name_part(given, True)
    head += f"{date.year % 100:02d}{MONTHS[date.month - 1]}{date.day + (40 if female else 0):02d}"
    head += place
    return head + check_letter(head)


# --- data/ -------------------------------------------------------------------------------------
def tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t", quoting=csv.QUOTE_NONE))


class Data:
    def __init__(self, folder):
        self.folder = folder
        self.places = tsv(f"{folder}/places.tsv")
        prefixes = [row["prefix"] for row in tsv(f"{folder}/mobile_prefixes.tsv")]
        self.mobile = re.compile(r"^(%s)%s" % ("|".join(prefixes), MOBILE_DIGITS))
        self.ages = [(int(r["men"]), int(r["women"])) for r in tsv(f"{folder}/ages.tsv")]
        self.births = [(int(r["year"]), int(r["boys"]), int(r["girls"]))
                       for r in tsv(f"{folder}/births.tsv")]
        self.mortality = {r["sex"]: (float(r["makeham"]), float(r["gompertz"]), float(r["slope"]))
                          for r in tsv(f"{folder}/mortality.tsv")}
        # data/README.md: each band's share born abroad, scaled so that all the residents have
        # the share of shares.tsv.
        self.bands = [(int(r["from"]), float(r["men"]) / 100, float(r["women"]) / 100)
                      for r in tsv(f"{folder}/abroad_ages.tsv")]
        overall = {r["share"]: float(r["percent"]) / 100 for r in tsv(f"{folder}/shares.tsv")}
        self.abroad = overall["abroad"]
        self.abroad_at = {}
        self.lives = {}
        for place in self.places:
            self.lives.setdefault(place["code"], []).append(place)
        population = {row["code"]: int(row["population"]) for row in tsv(f"{folder}/population.tsv")}
        # docs/bulk.md: a municipality without a figure weighs the median figure, rounded down.
        median = int(statistics.median(population.values()))
        for place in self.places:
            place["weight"] = population.get(place["code"], median) if place["kind"] == "C" else 1
        self.median = median
        today = {row["COMU_COD"]: row["COMU_DESCR"] for row in tsv(f"{folder}/comuni.tsv")}
        self.residences = {today.get(p["code"], p["name"]) for p in self.places
                           if p["kind"] == "C" and p["end"] == STILL}
        # The street list is compiled in from generator/identity_lists.cpp: {"Via Roma", 7300}.
        lists = open(f"{folder}/../generator/identity_lists.cpp", encoding="utf-8").read()
        self.streets = set(re.findall(r'\{"((?:Via|Viale|Piazza|Piazzale|Corso|Largo|Vicolo|'
                                      r'Strada|Contrada|Borgo|Località|Lungomare|Salita|Traversa)[^"]*)", '
                                      r'[0-9]+\}', lists))
        added = tsv(f"{folder}/names_added.tsv")
        self.names = {}
        for list_name, file in [("female", "given_names_female"), ("male", "given_names_male"),
                                ("surnames", "surnames")]:
            self.names[list_name] = {row["name"] for row in tsv(f"{folder}/{file}.tsv")}
            self.names[list_name] |= {row["name"] for row in added if row["list"] == list_name}
        for row in tsv(f"{folder}/foreign_names.tsv"):
            list_name = ("surnames" if row["kind"] == "surname" else
                         "female" if row["sex"] == "F" else "male")
            self.names[list_name].add(row["name"])
        # data/README.md: one born in a region draws a surname by its weight times its factor
        # there.
        self.surname_weights = {row["name"]: int(row["weight"])
                                for row in tsv(f"{folder}/surnames.tsv")}
        self.surname_weights.update({row["name"]: int(row["weight"]) for row in added
                                     if row["list"] == "surnames"})
        self.regional = collections.defaultdict(dict)
        for row in tsv(f"{folder}/surnames_regional.tsv"):
            self.regional[row["region"]][row["name"]] = float(row["factor"])
        self.region_of = {row["province"]: row["region"] for row in tsv(f"{folder}/regions.tsv")}
        for sex, list_name in [("F", "female"), ("M", "male")]:
            self.names[list_name] |= {row["name"] for row in
                                      tsv(f"{folder}/newborn_names_{list_name}.tsv")}
        self.by_year = collections.defaultdict(dict)  # (year, sex) -> name -> share
        for row in tsv(f"{folder}/names_by_year.tsv"):
            self.by_year[int(row["year"]), row["sex"]][row["name"]] = float(row["percent"]) / 100
            self.names["female" if row["sex"] == "F" else "male"].add(row["name"])

    def weigh_abroad(self, residents):
        """Each band's share scaled so that today's residents together have shares.tsv's."""
        def band(age, sex):
            return [b for b in self.bands if b[0] <= age][-1][1 if sex == "M" else 2]
        everyone = sum(m + w for m, w in residents)
        born = sum(c * band(age, sex) for age, counts in enumerate(residents)
                   for sex, c in zip("MF", counts))
        scale = self.abroad * everyone / born
        self.abroad_at = {(sex, age): min(1, band(age, sex) * scale)
                          for age in range(len(residents)) for sex in "MF"}

    def place_on(self, code, day):
        for place in self.lives.get(code, []):
            if place["begin"] <= day < place["end"]:
                return place
        return None


class AliveWeight:
    """The weight of some places that exist on a day: a step function over their dates."""

    def __init__(self, places):
        changes = {}
        for place in places:
            changes[place["begin"]] = changes.get(place["begin"], 0) + place["weight"]
            changes[place["end"]] = changes.get(place["end"], 0) - place["weight"]
        self.days = sorted(changes)
        self.totals = []
        running = 0
        for day in self.days:
            running += changes[day]
            self.totals.append(running)

    def on(self, day):
        at = bisect.bisect_right(self.days, day) - 1
        return self.totals[at] if at >= 0 else 0


# --- Rows --------------------------------------------------------------------------------------
def check_row(row, data):
    if len(row) != len(FIELDS):
        return f"{len(row)} fields"
    surname, given, birth, sex, name, province, code, mobile, address, code_text = row
    if sex not in ("F", "M"):
        return f"sex {sex!r}"
    if surname not in data.names["surnames"]:
        return f"surname {surname!r} is in no list"
    if given not in data.names["female" if sex == "F" else "male"]:
        return f"given name {given!r} is not in the list of sex {sex}"
    try:
        date = datetime.date.fromisoformat(birth)
    except ValueError:
        return f"birth date {birth!r}"
    place = data.place_on(code, birth)
    if place is None:
        return f"birthplace {code} did not exist on {birth}"
    if (name, province) != (place["name"], place["province"]):
        return f"birthplace {name!r} {province!r} is not {place['name']!r} {place['province']!r}"
    if (place["kind"] == "S") != (province == "EE"):
        return f"province {province!r} of a {'state' if place['kind'] == 'S' else 'municipality'}"
    if not data.mobile.match(mobile):
        return f"mobile {mobile!r}"
    match = ADDRESS.match(address)
    if not match or not 1 <= int(match.group(3)) <= 180 or match.group(2) not in data.streets:
        return f"address {address!r}"
    if match.group(1) not in data.residences:
        return f"residence {match.group(1)!r} is no municipality of today"
    if len(code_text) != 16 or check_letter(code_text[:15]) != code_text[15]:
        return f"tax code {code_text} has a wrong check letter"
    expected = tax_code(surname, given, date, sex == "F", code)
    if code_text != expected:
        return f"tax code {code_text} is not {expected}"
    return None


def years_before(day, years):
    try:
        return day.replace(year=day.year - years)
    except ValueError:  # 29 February in a common year
        return day.replace(year=day.year - years, day=28)


def age_on(born, today):
    return today.year - born.year - ((today.month, today.day) < (born.month, born.day))


def residents_today(data, today):
    """data/README.md: the residents counted on 31 December 2019, each cohort aged to today by
    the mortality of its sex, and those born since by each year's births, likewise aged. Worked
    here by whole days of birth, not by the program's parts of ages."""
    counted = datetime.date(2019, 12, 31)
    years = (today - counted).days / 365.2425
    out = []
    for age in range(len(data.ages)):
        begin = years_before(today, age + 1) + datetime.timedelta(days=1)
        end = years_before(today, age)
        counts = []
        for sex in "MF":
            makeham, gompertz, slope = data.mortality[sex]

            def surviving(start, span):
                return math.exp(-(makeham * span + gompertz / slope *
                                  (math.exp(slope * (start + span)) - math.exp(slope * start))))
            alive = 0.0
            # Aged a - years to a + 1 - years when counted: parts of the counted ages.
            low = age - years
            for k in (math.floor(low), math.floor(low) + 1):
                if 0 <= k < len(data.ages):
                    part = min(low + 1, k + 1) - max(low, k)
                    if part > 0:
                        alive += part * data.ages[k][sex == "F"] * surviving(k + 0.5, years)
            day = max(begin, counted + datetime.timedelta(days=1))
            born = 0.0
            while day <= end:
                listed = [b for b in data.births if b[0] <= day.year] or data.births[:1]
                year_days = 366 if day.year % 4 == 0 and (day.year % 100 or day.year % 400 == 0) \
                    else 365
                born += listed[-1][1 if sex == "M" else 2] / year_days
                day += datetime.timedelta(days=1)
            alive += born * surviving(0, age + 0.5)
            counts.append(round(alive))
        out.append(tuple(counts))
    return out


def expected_births(residents, sexes, first, last, youngest, oldest, today, by_age=None):
    """The README's rule: each age on today's date weighs its residents of each sex, spread alike
    over its days; the days outside the range asked are cut off. Weights by (sex, year of birth),
    and into by_age by (sex, age)."""
    weights = {}
    by_age = {} if by_age is None else by_age
    for age, counts in enumerate(residents):
        if not youngest <= age <= oldest:
            continue
        begin = years_before(today, age + 1) + datetime.timedelta(days=1)
        end = years_before(today, age)
        days = (end - begin).days + 1
        for sex, count in zip("MF", counts):
            if sex not in sexes:
                continue
            day = max(begin, first)
            while day <= min(end, last):
                year_end = min(end, last, datetime.date(day.year, 12, 31))
                share = ((year_end - day).days + 1) / days
                weights[sex, day.year] = weights.get((sex, day.year), 0) + count * share
                by_age[sex, age] = by_age.get((sex, age), 0) + count * share
                day = year_end + datetime.timedelta(days=1)
    return weights


class Tally:
    """What a run of today's residents is held against."""

    def __init__(self):
        self.decades = collections.Counter()  # (sex, decade of birth)
        self.ages = collections.Counter()  # (age today, born abroad)
        self.born_in = collections.Counter()  # region of birth in Italy, None for none
        self.surname_regions = collections.Counter()  # (surname, region), born in Italy
        self.given = collections.defaultdict(collections.Counter)  # (sex, decade) -> names
        # (sex, year) -> names, of those born in Italy, who all bear Italian names
        self.given_by_year = collections.defaultdict(collections.Counter)
        self.surnames = collections.Counter()
        self.states = collections.Counter()
        self.state_surnames = collections.defaultdict(collections.Counter)

    def add(self, row, age, region_of):
        surname, given, birth, sex, code = row[0], row[1], row[2], row[3], row[6]
        self.ages[age, code.startswith("Z")] += 1
        if not code.startswith("Z"):
            region = region_of.get(row[5])
            self.born_in[region] += 1
            self.surname_regions[surname, region] += 1
        decade = int(birth[:3]) * 10
        self.decades[sex, decade] += 1
        self.given[sex, decade][given] += 1
        self.surnames[surname] += 1
        if code.startswith("Z"):
            self.states[code] += 1
            self.state_surnames[code][surname] += 1
        else:
            self.given_by_year[sex, int(birth[:4])][given] += 1


def binomial(what, observed, trials, p, sigmas, failed, line):
    sd = math.sqrt(p * (1 - p) / trials) if trials else 0
    share = observed / trials if trials else 0
    line.append(f"{what} {share:.3%} (figure {p:.3%})")
    if not trials or abs(share - p) > sigmas * sd:
        failed.append(f"{what}: {share:.4%} of {trials}, not {p:.4%}")


def today_figures(tally, data, births, ages, n, sigmas, show):
    """The figures of data/ the population of today follows, each from its own list."""
    failed, line = [], []
    # The born abroad by age: few children, most among those of working age.
    for low, high in ((0, 14), (25, 49), (65, 150)):
        weight = sum(w for (_, age), w in ages.items() if low <= age <= high)
        expected = sum(w * data.abroad_at[key] for key, w in ages.items()
                       if low <= key[1] <= high) / weight
        persons = sum(c for (age, _), c in tally.ages.items() if low <= age <= high)
        born = sum(c for (age, state), c in tally.ages.items() if low <= age <= high and state)
        binomial(f"born abroad at {low}-{high}", born, persons, expected, sigmas, failed, line)
    # The top states of birth, none of which hands its weight over: their weight over all.
    countries = {r["code"]: int(r["per_100000"]) for r in tsv(f"{data.folder}/countries.tsv")}
    states = [p["code"] for p in data.places if p["kind"] == "S"]
    total = sum(countries.get(code, 10) for code in states)
    abroad = sum(tally.states.values())
    for code in ("Z129", "Z100", "Z330", "Z210"):
        binomial(f"born in {code}", tally.states[code], abroad, countries[code] / total, sigmas,
                 failed, line)
    # Women in two cohorts, and the decades of birth, by the residents' ages.
    all_births = sum(births.values())
    for decade in (1940, 1990):
        women = sum(w for (sex, y), w in births.items() if sex == "F" and y // 10 * 10 == decade)
        cohort = sum(w for (_, y), w in births.items() if y // 10 * 10 == decade)
        observed = tally.decades["F", decade]
        binomial(f"women born in the {decade}s", observed,
                 observed + tally.decades["M", decade], women / cohort, sigmas, failed, line)
    for decade in range(1910, 2030, 10):
        expected = sum(w for (_, y), w in births.items() if y // 10 * 10 == decade) / all_births
        observed = tally.decades["F", decade] + tally.decades["M", decade]
        binomial(f"born in the {decade}s", observed, n, expected, sigmas, failed, line)
    # Surnames of a region's provinces: the share of them born there, by the regions' births
    # in this run and each surname's weight and factor there.
    national = sum(data.surname_weights.values())
    for name, home in (("Ferrari", "Emilia-Romagna"), ("Esposito", "Campania"),
                       ("Sanna", "Sardegna")):
        expected = {}
        for region, births_there in tally.born_in.items():
            factors = data.regional.get(region, {})
            total = national + sum(data.surname_weights[n] * (f - 1)
                                   for n, f in factors.items() if f > 1)
            expected[region] = births_there * data.surname_weights[name] * \
                max(1, factors.get(name, 1)) / total
        bearers = sum(c for (n, _), c in tally.surname_regions.items() if n == name)
        binomial(f"{name} born in {home}, of those born in Italy", tally.surname_regions[name, home],
                 bearers, expected[home] / sum(expected.values()), sigmas, failed, line)
    # The commonest surname at its published share; Rossi behind it.
    russo, rossi = tally.surnames["Russo"] / n, tally.surnames["Rossi"] / n
    line.append(f"Russo {russo:.3%}, Rossi {rossi:.3%} (figures 0.26 %, 0.19 %)")
    if tally.surnames.most_common(1)[0][0] != "Russo" or abs(russo - 0.0026) > 0.0003 or \
            not rossi < russo or abs(rossi - 0.0019) > 0.0003:
        failed.append(f"Russo {russo:.4%} and Rossi {rossi:.4%}, not about 0.26 % and 0.19 %")
    # Names of women born in the 1940s and in the 1990s: far apart, beyond sampling noise.
    old, young = tally.given["F", 1940], tally.given["F", 1990]
    a, b = sum(old.values()), sum(young.values())
    distance = sum(abs(old[k] / a - young[k] / b) for k in set(old) | set(young)) / 2
    line.append(f"women's names of the 1940s and the 1990s: total variation {distance:.2f}")
    if distance < 0.4:
        failed.append(f"women's names of the 1940s and the 1990s differ by {distance:.3f} only")
    # Girls born in Italy in 2001 and in 2019: each name at its published share of that year, and
    # the names that rose and fell between them risen and fallen beyond sampling noise.
    rising, falling = ("Sofia", "Aurora", "Ginevra"), ("Martina", "Alessia")
    group_shares = {}
    for year in (2001, 2019):
        born = tally.given_by_year["F", year]
        girls = sum(born.values())
        for name in rising + falling:
            binomial(f"girls of {year} named {name}", born[name], girls,
                     data.by_year[year, "F"][name], sigmas, failed, line)
        for group in (rising, falling):
            group_shares[year, group] = sum(born[name] for name in group) / max(girls, 1)
    for group, rises in ((rising, True), (falling, False)):
        if (group_shares[2019, group] > group_shares[2001, group]) != rises:
            failed.append(f"{', '.join(group)}: {group_shares[2001, group]:.3%} of the girls of "
                          f"2001, {group_shares[2019, group]:.3%} of 2019, not "
                          f"{'more' if rises else 'fewer'}")
    # Foreign citizens bear their state's surnames: Romania 90 %, China 95 % (data/countries.tsv).
    foreign = collections.defaultdict(set)
    for row in tsv(f"{data.folder}/foreign_names.tsv"):
        if row["kind"] == "surname":
            foreign[row["state"]].add(row["name"])
    for code, share in (("Z129", 0.90), ("Z210", 0.95)):
        born = tally.state_surnames[code]
        own = sum(c for name, c in born.items() if name in foreign[code])
        binomial(f"surnames of {code} among those born there", own, sum(born.values()), share,
                 sigmas, failed, line)
    if show:
        print("; ".join(line))
    return failed


def within(observed, expected, sd, sigmas):
    return abs(observed - expected) <= sigmas * sd


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("data")
    parser.add_argument("csv")
    parser.add_argument("--sex", default="MF")
    parser.add_argument("--abroad", type=float,
                        help="the share asked at every age; by default the residents' by age")
    parser.add_argument("--born", default=f"1900-{datetime.date.today().year}")
    parser.add_argument("--age", default="0-150")
    parser.add_argument("--tolerance", type=float, default=5)
    parser.add_argument("--figures", action="store_true")
    parser.add_argument("--today", action="store_true",
                        help="also hold the run against the figures of today's residents")
    args = parser.parse_args(argv[1:])
    sigmas, figures = args.tolerance, args.figures
    first, last = map(int, args.born.split("-"))
    youngest, oldest = map(int, args.age.split("-"))
    data = Data(args.data)
    today_date = datetime.date.today()
    today = today_date.isoformat()
    ages = {}
    residents = residents_today(data, today_date)
    data.weigh_abroad(residents)
    births = expected_births(residents, args.sex, datetime.date(first, 1, 1),
                             min(datetime.date(last, 12, 31), today_date), youngest, oldest,
                             today_date, ages)
    all_births = sum(births.values())
    if args.abroad is not None:
        abroad = args.abroad / 100
    else:
        abroad = sum(w * data.abroad_at[key] for key, w in ages.items()) / all_births
    women = sum(w for (sex, _), w in births.items() if sex == "F") / all_births

    with open(args.csv, encoding="utf-8", newline="") as f:
        rows = csv.reader(f)
        if next(rows) != FIELDS:
            print("the header is not the fields' names", file=sys.stderr)
            return 1
        n = female = born_abroad = 0
        years, codes = set(), {}
        roma = small = ceased = 0
        expected_roma = expected_small = expected_ceased = 0.0
        municipalities = [p for p in data.places if p["kind"] == "C"]
        small_codes = {p["code"] for p in municipalities if p["weight"] < 1000}
        ceased_codes = {p["code"] for p in municipalities if p["end"] != STILL}
        all_weight = AliveWeight(municipalities)
        small_weight = AliveWeight([p for p in municipalities if p["code"] in small_codes])
        ceased_weight = AliveWeight([p for p in municipalities if p["code"] in ceased_codes])
        tally = Tally()
        for number, row in enumerate(rows, 2):
            fault = check_row(row, data)
            if fault:
                print(f"line {number}: {fault}: {row}", file=sys.stderr)
                return 1
            n += 1
            birth, sex, code = row[2], row[3], row[6]
            if birth > today:
                print(f"line {number}: born {birth}, after today", file=sys.stderr)
                return 1
            female += sex == "F"
            years.add(int(birth[:4]))
            age = age_on(datetime.date.fromisoformat(birth), today_date)
            if not youngest <= age <= oldest:
                print(f"line {number}: born {birth}, of age {age} today", file=sys.stderr)
                return 1
            codes[code] = codes.get(code, 0) + 1
            tally.add(row, age, data.region_of)
            if code.startswith("Z"):
                born_abroad += 1
                continue
            # Each group of places is drawn by its weight among those of the day.
            total = all_weight.on(birth)
            roma += code == "H501"
            expected_roma += data.lives["H501"][0]["weight"] / total
            small += code in small_codes
            expected_small += small_weight.on(birth) / total
            ceased += code in ceased_codes
            expected_ceased += ceased_weight.on(birth) / total

    failed = []
    sd = math.sqrt(women * (1 - women) / n)
    if not within(female / n, women, sd, sigmas):
        failed.append(f"women {female / n:.4%}, not {women:.2%}")
    sd = math.sqrt(abroad * (1 - abroad) / n)
    if not within(born_abroad / n, abroad, sd, sigmas):
        failed.append(f"born abroad {born_abroad / n:.4%}, not {abroad:.2%}")
    # Every year that should hold 20 persons or more holds one.
    for year in range(first, last + 1):
        in_year = sum(w for (_, y), w in births.items() if y == year) / all_births
        if year not in years and n * in_year >= 20:
            failed.append(f"no person born in {year}")
    if not years <= set(range(first, last + 1)):
        failed.append(f"years {min(years)} to {max(years)}, outside {first}-{last}")
    ceased_municipalities = sorted(c for c in codes if c in ceased_codes)
    ceased_states = sorted(c for c in codes if c.startswith("Z")
                           and any(p["end"] != STILL for p in data.lives[c]))
    if n >= 100_000:
        for what, observed, expected in [("Rome", roma, expected_roma),
                                         ("municipalities under 1,000", small, expected_small),
                                         ("ceased municipalities", ceased, expected_ceased)]:
            if not within(observed, expected, math.sqrt(expected), sigmas):
                failed.append(f"{what}: {observed} birthplaces, not about {expected:.0f}")
        if len(codes) < 4000:
            failed.append(f"{len(codes)} distinct birthplaces")
        if abroad < 1 and not ceased_municipalities:
            failed.append("no birthplace in a municipality that no longer exists")
        if abroad > 0 and first < 1990 and not ceased_states:
            failed.append("no birthplace in a state that no longer exists")
    if args.today:
        failed += today_figures(tally, data, births, ages, n, sigmas, figures)
    if figures:
        print(f"persons {n}; women {female} ({female / n:.3%}); born abroad {born_abroad} "
              f"({born_abroad / n:.3%}); years {min(years)}-{max(years)} ({len(years)})")
        print(f"distinct birthplaces {len(codes)}: {sum(not c.startswith('Z') for c in codes)} "
              f"municipalities, {sum(c.startswith('Z') for c in codes)} states; ceased "
              f"municipalities {len(ceased_municipalities)} ({ceased} persons, about "
              f"{expected_ceased:.0f} expected); ceased states {' '.join(ceased_states)} "
              f"({sum(codes[c] for c in ceased_states)} persons)")
        print(f"Rome {roma} (about {expected_roma:.0f} expected); municipalities under 1,000 "
              f"{small} (about {expected_small:.0f})")
    for fault in failed:
        print(fault, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
