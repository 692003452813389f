#!/usr/bin/python3
"""An independent reading of the persons of --population italy, from docs/bulk.md, data/ and the tax
code standard: nothing of the program is called or copied.

  italy_reference.py DATA_DIR CSV [--women P] [--abroad P] [--born FROM-TO] [--tolerance SIGMAS]
                     [--figures]

Checks every row of a CSV run (with its header) on its own: the names against the lists of their
sex, the birth date, the birthplace (a municipality or state that existed on the birth date, with
the name, province and code data/places.tsv gives it), the mobile, the residence (a municipality of
today and a street of the pool) and the tax code, worked here from the standard. Then, over the
whole run: the share of women and of the born abroad against P, within SIGMAS standard deviations
(default 5); every year of the range and no day after today; and, for a run of 100,000 persons or more, that birthplaces
come by population: Rome, the municipalities of under 1,000 people and those that no longer exist
each as often as their weights say, and at least 4,000 distinct birthplaces, among them ceased
municipalities and ceased states. --figures prints the counts.

Exits 1 and names the first row, or the figure, that is wrong.
"""
import argparse
import bisect
import csv
import datetime
import math
import re
import statistics
import sys
import unicodedata

FIELDS = ["surname", "given_name", "birth_date", "sex", "birthplace", "province",
          "cadastral_code", "mobile", "address", "tax_code"]
STREETS = ["Picasso", "Primavera", "Praga", "Montessori", "Broglio", "Euterpe", "Morte",
           "Autunno", "Di Maggio", "Abete", "Ariete", "Del Passero", "Cherubini", "Del Pinguino",
           "Paci", "Rossa", "Di Mezzo", "Moravia", "Tempesta", "Medusa", "Calente", "Einstein",
           "Fermi", "Volta", "Serpieri"]
PREFIXES = [328, 347, 349, 329, 333, 338, 330, 340]
MOBILE = re.compile(r"^(%s)-[0-8]{7}$" % "|".join(map(str, PREFIXES)))
ADDRESS = re.compile(r"^(.*) - Via (%s) ([1-9][0-9]{0,2})$" % "|".join(STREETS))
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
        self.places = tsv(f"{folder}/places.tsv")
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
        added = tsv(f"{folder}/names_added.tsv")
        self.names = {}
        for list_name, file in [("female", "given_names_female"), ("male", "given_names_male"),
                                ("surnames", "surnames")]:
            self.names[list_name] = {row["name"] for row in tsv(f"{folder}/{file}.tsv")}
            self.names[list_name] |= {row["name"] for row in added if row["list"] == list_name}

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
    if not MOBILE.match(mobile):
        return f"mobile {mobile!r}"
    match = ADDRESS.match(address)
    if not match or not 1 <= int(match.group(3)) <= 200:
        return f"address {address!r}"
    if match.group(1) not in data.residences:
        return f"residence {match.group(1)!r} is no municipality of today"
    if len(code_text) != 16 or check_letter(code_text[:15]) != code_text[15]:
        return f"tax code {code_text} has a wrong check letter"
    expected = tax_code(surname, given, date, sex == "F", code)
    if code_text != expected:
        return f"tax code {code_text} is not {expected}"
    return None


def within(observed, expected, sd, sigmas):
    return abs(observed - expected) <= sigmas * sd


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("data")
    parser.add_argument("csv")
    parser.add_argument("--women", type=float, default=51.02)
    parser.add_argument("--abroad", type=float, default=7.6)
    parser.add_argument("--born", default="1940-2000")
    parser.add_argument("--tolerance", type=float, default=5)
    parser.add_argument("--figures", action="store_true")
    args = parser.parse_args(argv[1:])
    women, abroad, sigmas, figures = args.women / 100, args.abroad / 100, args.tolerance, args.figures
    first, last = map(int, args.born.split("-"))
    data = Data(args.data)
    today = datetime.date.today().isoformat()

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
            codes[code] = codes.get(code, 0) + 1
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
    # Birth days are uniform from 1 January of the first year to 31 December of the last, or to
    # today: every year that should hold 20 persons or more holds one.
    start = datetime.date(first, 1, 1)
    end = min(datetime.date(last, 12, 31), datetime.date.today())
    days = (end - start).days + 1
    for year in range(first, last + 1):
        in_year = (min(end, datetime.date(year, 12, 31)) - datetime.date(year, 1, 1)).days + 1
        if year not in years and n * in_year / days >= 20:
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
