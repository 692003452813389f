#!/usr/bin/python3
"""An independent reading of the bulk output, written from docs/bulk.md and the tax code standard.

  bulk_reference.py rows DIRECTORY CSV [PLACES]
      Checks every row of a CSV run: the header, the pools, the date, the birthplace against the
      directory and the letter pairs that reach it, the mobile, the address and the tax code;
      with PLACES (data/places.tsv), also that the birthplace existed on the birth date.
  bulk_reference.py sequence DIRECTORY SEED SKIP CSV [PLACES]
      Makes the persons SKIP, SKIP + 1, ... of SEED from docs/bulk.md's definition of blocks and
      seeds and compares them with the rows of a CSV run (--no-header). With PLACES, persons are
      made by the rule of a directory that holds the places' lives, without it by that of one
      that does not.

Exits 1 and names the first row that is wrong.
"""
import csv
import datetime
import re
import sqlite3
import sys

GIVEN_NAMES = ["Marco", "Giulio", "Mario", "Giuseppe", "Roberto", "Andrea", "Federico", "Diego",
               "Emanuele", "Raffaele", "Ivano", "Nicola", "Nicola", "Riccardo", "Enrico",
               "Marino", "Lorenzo", "Alfredo", "Paolo", "Franco", "Daniele", "Gino", "Gianni",
               "Domenico", "Fabio", "Stefano", "Marino", "Michele", "Leopoldo", "Luca"]
SURNAMES = ["Cantucci", "Pasolini", "Martini", "Cavalli", "Pasotto", "Pari", "Fattori", "Montali",
            "Macchiarelli", "Rossi", "Bianchi", "Fattori", "Morri", "Muzzopappa", "Marini",
            "Stambrini", "Bognetti", "Baietti", "Muschioni", "Parisi", "Rabitti", "Salerno",
            "Alfonsi", "Masolini", "Varindi", "Vandi", "Muletti", "Montecchi", "Casenti",
            "Cantelli"]
STREETS = ["Picasso", "Primavera", "Praga", "Montessori", "Broglio", "Euterpe", "Morte",
           "Autunno", "Di Maggio", "Abete", "Ariete", "Del Passero", "Cherubini", "Del Pinguino",
           "Paci", "Rossa", "Di Mezzo", "Moravia", "Tempesta", "Medusa", "Calente", "Einstein",
           "Fermi", "Volta", "Serpieri"]
LETTERS = "abcdefghilmnopqrstuvz"
PREFIXES = [328, 347, 349, 329, 333, 338, 330, 340]
FIELDS = ["surname", "given_name", "birth_date", "sex", "birthplace", "province",
          "cadastral_code", "mobile", "address", "tax_code"]
BLOCK = 4096

# --- The tax code, from the standard ------------------------------------------------------------
VOWELS = "AEIOU"
ODD = dict(zip("0123456789", [1, 0, 5, 7, 9, 13, 15, 17, 19, 21]))
ODD.update(zip("ABCDEFGHIJKLMNOPQRSTUVWXYZ",
               [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10,
                22, 25, 24, 23]))
EVEN = {c: int(c) for c in "0123456789"}
EVEN.update({c: i for i, c in enumerate("ABCDEFGHIJKLMNOPQRSTUVWXYZ")})


def letters_of(text):
    text = text.upper()
    consonants = [c for c in text if "A" <= c <= "Z" and c not in VOWELS]
    vowels = [c for c in text if c in VOWELS]
    return consonants, vowels


def tax_code(surname, given, date, female, code):
    consonants, vowels = letters_of(surname)
    part = "".join(consonants + vowels + ["X"] * 3)[:3]
    consonants, vowels = letters_of(given)
    if len(consonants) >= 4:
        part += consonants[0] + consonants[2] + consonants[3]
    else:
        part += "".join(consonants + vowels + ["X"] * 3)[:3]
    part += f"{date.year % 100:02d}" + "ABCDEHLMPRST"[date.month - 1]
    part += f"{date.day + (40 if female else 0):02d}" + code
    total = sum((ODD if i % 2 == 0 else EVEN)[c] for i, c in enumerate(part))
    return part + chr(ord("A") + total % 26)


# --- The directory and the municipality box's completion --------------------------------------
def nocase(text):
    """SQLite's NOCASE: the UTF-8 bytes, with A to Z compared as a to z."""
    return bytes(b + 32 if 65 <= b <= 90 else b for b in text.encode("utf-8"))


def upper_ascii(text):
    return "".join(chr(ord(c) - 32) if "a" <= c <= "z" else c for c in text)


def completions(directory):
    """For each pair of letters, the row the box completes to, or None: the first name at or after
    the letters in index order (NOCASE, ties by rowid) when it begins with them."""
    db = sqlite3.connect(f"file:{directory}?mode=ro", uri=True)
    rows = db.execute("SELECT rowid, COMU_DESCR, COMU_PROV, COMU_COD FROM Comuni").fetchall()
    ordered = sorted(rows, key=lambda row: (nocase(row[1]), row[0]))
    table = {}
    for first in LETTERS:
        for second in LETTERS:
            typed = first + second
            found = next((row for row in ordered if nocase(row[1]) >= nocase(typed)), None)
            hit = found is not None and upper_ascii(found[1][:2]) == upper_ascii(typed)
            table[typed] = tuple(found[1:]) if hit else None
    return table, {tuple(row[1:]) for row in rows}


# --- The places' lives, from data/places.tsv ------------------------------------------------------
def read_places(path):
    """Each code's lives as (begin, end) ISO texts: the place existed on day D when
    begin <= D < end (end is the first day it no longer existed)."""
    lives = {}
    with open(path, encoding="utf-8") as stream:
        if next(stream).rstrip("\n").split("\t") != ["code", "kind", "name", "province", "begin",
                                                      "end"]:
            raise ValueError(f"{path}: not the places' header")
        for line in stream:
            code, _, _, _, begin, end = line.rstrip("\n").split("\t")
            lives.setdefault(code, []).append((begin, end))
    return lives


def existed(lives, code, date):
    day = date.isoformat()
    return any(begin <= day < end for begin, end in lives.get(code.strip(" "), []))


# --- Seeds and blocks, as docs/bulk.md defines them ------------------------------------------
MASK = (1 << 64) - 1
GOLDEN = 0x9E3779B97F4A7C15


def splitmix64(x):
    z = (x + GOLDEN) & MASK
    z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
    return z ^ (z >> 31)


def rotl(x, k):
    return ((x << k) | (x >> (64 - k))) & MASK


class BlockSource:
    def __init__(self, seed, block):
        self.key = splitmix64(seed ^ splitmix64(block))
        self.s = [splitmix64((self.key + i * GOLDEN) & MASK) for i in range(4)]
        self.reseeds = 0
        self.offset = 0

    def branch(self):
        """A copy of the source as it stands, whose reseeds read the counter 2^63 further on."""
        copy = BlockSource.__new__(BlockSource)
        copy.key, copy.s, copy.reseeds = self.key, list(self.s), self.reseeds
        copy.offset = (self.offset + (1 << 63)) & MASK
        return copy

    def bits(self):
        s = self.s
        result = (rotl((s[1] * 5) & MASK, 7) * 9) & MASK
        t = (s[1] << 17) & MASK
        s[2] ^= s[0]
        s[3] ^= s[1]
        s[1] ^= s[2]
        s[0] ^= s[3]
        s[2] ^= t
        s[3] = rotl(s[3], 45)
        return result

    def reseed(self):
        self.reseeds += 1
        reading = (self.key + self.reseeds + self.offset) & MASK
        for i in range(4):
            self.s[i] ^= splitmix64((reading + i * GOLDEN) & MASK)
        self.bits()
        if not any(self.s):
            self.s[0] = GOLDEN

    def integer(self, n, k):
        return int((self.bits() >> 11) * 2.0 ** -53 * n) + k


def generation(source, table):
    """The letters until they complete, then the names and the birth date."""
    while True:
        source.reseed()
        typed = LETTERS[source.integer(21, 0)] + LETTERS[source.integer(21, 0)]
        if table[typed]:
            break
    source.reseed()
    given = GIVEN_NAMES[source.integer(30, 0)]
    source.reseed()
    surname = SURNAMES[source.integer(30, 0)]
    while True:
        source.reseed()
        day, month, year = source.integer(31, 1), source.integer(12, 1), source.integer(2000, 1000)
        long_months = {2: 28, 4: 30, 6: 30, 9: 30, 11: 30}
        if day <= long_months.get(month, 31) and 1940 <= year <= 2000:
            break
    return table[typed], given, surname, datetime.date(year, month, day)


def person(source, table, lives):
    place, given, surname, date = generation(source, table)
    if lives is not None and not existed(lives, place[2], date):
        # Drawn again by a branch: the block's source goes on as if this one had been kept.
        retry = source.branch()
        while True:
            place, given, surname, date = generation(retry, table)
            if existed(lives, place[2], date):
                break
    name, province, code = place
    source.reseed()
    mobile = f"{PREFIXES[source.integer(8, 0)]}-"
    for _ in range(7):
        source.reseed()
        mobile += str(source.integer(9, 0))
    source.reseed()
    street = STREETS[source.integer(25, 0)]
    source.reseed()
    number = source.integer(200, 1)
    return [surname, given, date.isoformat(), "M", name, province, code, mobile,
            f"{name} - Via {street} {number}", tax_code(surname, given, date, False, code.strip(" "))]


def sequence(directory, seed, skip, rows, lives):
    table, _ = completions(directory)
    block = skip // BLOCK
    source = BlockSource(seed, block)
    for _ in range(skip % BLOCK):
        person(source, table, lives)
    for index, row in enumerate(rows):
        position = skip + index
        if position // BLOCK != block:
            block = position // BLOCK
            source = BlockSource(seed, block)
        expected = person(source, table, lives)
        if row != expected:
            return f"person {position}: {row} is not {expected}"
    return None


# --- Every row on its own ----------------------------------------------------------------------
MOBILE = re.compile(r"^(%s)-[0-8]{7}$" % "|".join(map(str, PREFIXES)))
ADDRESS = re.compile(r"^(.*) - Via (%s) ([1-9][0-9]{0,2})$" % "|".join(STREETS))


def check_row(row, table, directory_rows, lives):
    if len(row) != len(FIELDS):
        return f"{len(row)} fields"
    surname, given, birth, sex, name, province, code, mobile, address, code_text = row
    if surname not in SURNAMES or given not in GIVEN_NAMES:
        return "a name outside the pools"
    date = datetime.date.fromisoformat(birth)
    if not 1940 <= date.year <= 2000 or (date.month, date.day) == (2, 29) or \
            birth != date.isoformat():
        return "a birth date the draws never make"
    if sex != "M":
        return "a sex other than M"
    if (name, province, code) not in directory_rows:
        return "a birthplace that is not a row of the directory"
    if (name, province, code) not in table.values():
        return "a birthplace no two letters complete to"
    if lives is not None and not existed(lives, code, date):
        return "a birthplace that did not exist on the birth date"
    if not MOBILE.match(mobile):
        return "a mobile number the draws never make"
    match = ADDRESS.match(address)
    if not match or match.group(1) != name or not 1 <= int(match.group(3)) <= 200:
        return "an address that is not birthplace - Via street number"
    if code_text != tax_code(surname, given, date, False, code.strip(" ")):
        return "a tax code other than the standard's"
    return None


def main(argv):
    if argv[1] == "rows":
        directory, path = argv[2], argv[3]
        lives = read_places(argv[4]) if len(argv) > 4 else None
        table, directory_rows = completions(directory)
        with open(path, newline="", encoding="utf-8") as stream:
            rows = csv.reader(stream)
            if next(rows) != FIELDS:
                print("the header is wrong")
                return 1
            count = 0
            for count, row in enumerate(rows, 1):
                wrong = check_row(row, table, directory_rows, lives)
                if wrong:
                    print(f"row {count}: {wrong}: {row}")
                    return 1
        print(f"{count} rows checked" + (", every birthplace against the birth date"
                                         if lives is not None else ""))
        return 0
    if argv[1] == "sequence":
        directory, seed, skip, path = argv[2], int(argv[3]), int(argv[4]), argv[5]
        lives = read_places(argv[6]) if len(argv) > 6 else None
        with open(path, newline="", encoding="utf-8") as stream:
            rows = list(csv.reader(stream))
        wrong = sequence(directory, seed, skip, rows, lives)
        if wrong:
            print(wrong)
            return 1
        print(f"{len(rows)} persons from {skip} of seed {seed} as defined")
        return 0
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
