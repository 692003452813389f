#!/usr/bin/python3
"""--check against an independent judge of the tax code, Debian's python3-stdnum
(stdnum.it.codicefiscale: the form, the date, the check letter, every omocode form; 11 digits as a
VAT number): every code it refuses, --check refuses too. The codes are random, random of the right
form, and the program's own codes with their 128 omocode forms and with one fault put in each.

  check_stdnum.py PROGRAM DIRECTORY
"""
import random
import string
import subprocess
import sys

from stdnum.exceptions import ValidationError
from stdnum.it import codicefiscale

PROGRAM, DIRECTORY = sys.argv[1:3]
FAILED = []
rng = random.Random(29)

LETTERS = string.ascii_uppercase
DIGITS = string.digits
OMOCODE = "LMNPQRSTUV"
DIGIT_PLACES = (6, 7, 9, 10, 12, 13, 14)  # 0-based; the order in which they are replaced is the reverse
MONTHS = "ABCDEHLMPRST"
ODD = dict(zip(DIGITS + LETTERS, [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 1, 0, 5, 7, 9, 13, 15, 17,
                                   19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24,
                                   23]))
EVEN = {c: (int(c) if c.isdigit() else ord(c) - ord("A")) for c in DIGITS + LETTERS}


def check_letter(first15):
    return LETTERS[sum(ODD[c] if i % 2 == 0 else EVEN[c] for i, c in enumerate(first15)) % 26]


def stdnum_accepts(code):
    try:
        codicefiscale.validate(code)
        return True
    except ValidationError:
        return False


def random_form():
    """A code of the right form, or nearly: any month and day digits, the check letter right
    most of the time."""
    chars = []
    for i in range(15):
        if i in DIGIT_PLACES:
            chars.append(rng.choice(DIGITS) if rng.random() < 0.8 else rng.choice(OMOCODE))
        elif i == 8:
            chars.append(rng.choice(MONTHS) if rng.random() < 0.9 else rng.choice(LETTERS))
        elif i == 11:
            chars.append(rng.choice("ABCDEFGHILMZ"))
        else:
            chars.append(rng.choice(LETTERS))
    first = "".join(chars)
    last = check_letter(first) if rng.random() < 0.7 else rng.choice(LETTERS)
    return first + last


def omocode_forms(code):
    """The 128 ways to write some of the seven digits of a plain code as letters."""
    forms = []
    for mask in range(128):
        chars = list(code[:15])
        for bit, place in enumerate(DIGIT_PLACES):
            if mask >> bit & 1 and chars[place].isdigit():
                chars[place] = OMOCODE[int(chars[place])]
        first = "".join(chars)
        forms.append(first + check_letter(first))
    return forms


def mutations(code):
    """The code with one fault: a character changed, two swapped, one dropped or doubled."""
    i = rng.randrange(16)
    j = rng.randrange(15)
    alphabet = DIGITS + LETTERS
    return [
        code[:i] + rng.choice(alphabet) + code[i + 1:],
        code[:j] + code[j + 1] + code[j] + code[j + 2:],
        code[:i] + code[i + 1:],
        code[:i] + code[i] + code[i:],
        code.lower() if rng.random() < 0.5 else " " + code + "\t",
    ]


def provisional():
    digits = "".join(rng.choice(DIGITS) for _ in range(10))
    if rng.random() < 0.5:
        office = rng.choice(["001", "050", "100", "120", "121", "888", "999"])
        digits = digits[:7] + office
    total = 0
    for i, c in enumerate(digits):
        d = int(c) * (2 if i % 2 else 1)
        total += d - 9 if d > 9 else d
    right = str((10 - total % 10) % 10)
    return digits + (right if rng.random() < 0.7 else rng.choice(DIGITS))


def run(args, data=None):
    return subprocess.run([PROGRAM] + args, input=data, capture_output=True, timeout=240,
                          env={"LARVANTO_TODAY": "2027-01-04", "PATH": "/usr/bin:/bin"})


# The program's own codes, of both populations.
own = []
for population in ("window", "italy"):
    made = run(["--directory", DIRECTORY, "--population", population, "--count", "20000",
                "--seed", "29", "--format", "tsv", "--no-header"])
    if made.returncode != 0:
        FAILED.append(f"the {population} run failed: {made.stderr.decode(errors='replace')}")
    own += [line.split(b"\t")[-1].decode() for line in made.stdout.splitlines()]

codes = []
codes += own
for code in own[:1000]:
    codes += omocode_forms(code)
for code in own:
    codes += mutations(code)
codes += [random_form() for _ in range(300000)]
codes += ["".join(rng.choice(DIGITS + LETTERS) for _ in range(16)) for _ in range(100000)]
codes += [provisional() for _ in range(100000)]

checked = run(["--check", "--directory", DIRECTORY, "--no-header"],
              "".join(code + "\n" for code in codes).encode())
results = [line.split(b"\t")[1].decode() for line in checked.stdout.splitlines()]
if len(results) != len(codes):
    FAILED.append(f"{len(results)} records for {len(codes)} codes")

refused = 0
both = 0
for code, result in zip(codes, results):
    if stdnum_accepts(code):
        continue
    refused += 1
    if result != "valid":
        both += 1
    elif len(FAILED) < 20:
        FAILED.append(f"{code!r}: stdnum refuses it, --check gives {result}")

# stdnum agrees with the program on its own codes and every omocode form of them, so the codes
# it refuses are refused for their faults, not for a rule of its own.
disagreed = [code for code in own[:1000] for form in omocode_forms(code) if not stdnum_accepts(form)]
if disagreed:
    FAILED.append(f"stdnum refuses {len(disagreed)} of the program's own codes: {disagreed[:3]}")
if refused < 100000:
    FAILED.append(f"only {refused} codes refused by stdnum: the cross-check proves little")

for failure in FAILED:
    print("FAIL:", failure, file=sys.stderr)
print(f"-- {len(codes)} codes: stdnum refuses {refused}, --check refuses {both} of them")
sys.exit(1 if FAILED else 0)
