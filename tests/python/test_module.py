"""The Python module larvanto: the command line's persons and checks, and a clear error for
every kind of bad input."""
import os
import subprocess

import pytest

import larvanto

PROGRAM = os.environ["LARVANTO_PROGRAM"]
TODAY = "2027-01-04"


def command_line(*args, stdin=None):
    run = subprocess.run([PROGRAM, *args], input=stdin, capture_output=True,
                         env={**os.environ, "LARVANTO_TODAY": TODAY})
    return run.stdout.decode("utf-8")


@pytest.mark.parametrize("population", ["window", "italy"])
@pytest.mark.parametrize("seed,skip,count", [(0, 0, 5000), (42, 0, 5000), (42, 4090, 9000)])
def test_persons_are_the_command_lines(population, seed, skip, count):
    rows = command_line("--population", population, "--seed", str(seed), "--skip", str(skip),
                        "--count", str(count), "--format", "tsv", "--no-header")
    made = ["\t".join(person) + "\n"
            for person in larvanto.persons(count, seed=seed, skip=skip, population=population)]
    assert "".join(made) == rows


# Every field of --fields all, and the defects' last field, for two seeds and a skip inside a
# block: the identity's fields follow the person's number, and a defect row shows its place.
@pytest.mark.parametrize("population", ["window", "italy"])
@pytest.mark.parametrize("seed,skip", [(3, 0), (42, 4090)])
@pytest.mark.parametrize("option,choice", [(("--fields", "all"), {"fields": "all"}),
                                           (("--defects", "12.5"), {"defects": 12.5})],
                         ids=["fields all", "defects"])
def test_fields_and_defects_are_the_command_lines(population, seed, skip, option, choice):
    rows = command_line("--population", population, "--seed", str(seed), "--skip", str(skip),
                        "--count", "6000", *option, "--format", "tsv", "--no-header")
    made = larvanto.persons(6000, seed=seed, skip=skip, population=population, today=TODAY,
                            **choice)
    assert "".join("\t".join(p) + "\n" for p in made) == rows


def test_chosen_fields_are_named_and_defects_come_last():
    generator = larvanto.Generator(5, fields="iban,tax_code", defects=100, today=TODAY)
    assert generator.fields == ("iban", "tax_code", "defect")
    person = generator.fill(0, 1)[0]
    assert person.iban.startswith("IT") and person.defect != ""
    everything = larvanto.Generator(5, fields="all", today=TODAY)
    assert everything.fields == larvanto.ALL_FIELDS
    assert larvanto.ALL_FIELDS[:len(larvanto.FIELDS)] == larvanto.FIELDS


def test_unique_and_italy_choices_are_the_command_lines():
    rows = command_line("--population", "italy", "--seed", "8", "--count", "3000", "--sex", "F",
                        "--born", "1950-1960", "--abroad", "7.25", "--unique", "--format", "tsv",
                        "--no-header")
    made = larvanto.persons(3000, seed=8, population="italy", sex="F", born=(1950, 1960),
                            abroad=7.25, unique=True)
    assert "".join("\t".join(p) + "\n" for p in made) == rows


def test_records_have_named_fields_and_any_range():
    generator = larvanto.Generator(42, fields=["tax_code", "surname"])
    assert generator.fields == ("tax_code", "surname")
    later = generator.fill(10_000, 3)
    earlier = generator.fill(0, 10_003)
    assert earlier[-3:] == later
    full = next(larvanto.persons(1, seed=42, skip=10_000))
    assert (later[0].tax_code, later[0].surname) == (full.tax_code, full.surname)
    assert full._fields == larvanto.FIELDS


def test_checks_are_the_command_lines():
    codes = [p.tax_code for p in larvanto.persons(500, seed=3, population="italy")]
    codes += ["rssmrc77c05h5o1s", " RSSMRC77C05H501S ", "XXX", "", "RSSMRC27C65H501X", "é" * 20,
              "A" * 2000]
    rows = command_line("--check", "--format", "tsv", "--no-header",
                        stdin="".join(c + "\n" for c in codes).encode("utf-8"))
    checks = larvanto.check(codes, today=TODAY)
    made = "".join("\t".join("" if f is None else str(f) for f in c) + "\n" for c in checks)
    assert made == rows
    one = larvanto.check(b"\xff\x00RSSMRC", today=TODAY)
    assert one.result == "length" and one.sex is None
    assert larvanto.check("RSSMRC77C05H501S", today=TODAY).omocode_level == 0


BAD = [
    ("negative count", lambda: larvanto.persons(-1), ValueError, "count"),
    ("count a str", lambda: larvanto.persons("10"), TypeError, "count"),
    ("count a float", lambda: larvanto.persons(1.5), TypeError, "count"),
    ("count a bool", lambda: larvanto.persons(True), TypeError, "count"),
    ("seed past 64 bits", lambda: larvanto.persons(1, seed=1 << 64), ValueError, "seed"),
    ("negative skip", lambda: larvanto.persons(1, skip=-3), ValueError, "skip"),
    ("unknown population", lambda: larvanto.persons(1, population="moon"), ValueError,
     "population"),
    ("population not a str", lambda: larvanto.persons(1, population=3), TypeError, "population"),
    ("unknown option", lambda: larvanto.persons(1, colour="red"), TypeError, "colour"),
    ("unknown field", lambda: larvanto.persons(1, fields=["shoe_size"]), ValueError, "shoe_size"),
    ("no field", lambda: larvanto.persons(1, fields=[]), ValueError, "fields"),
    ("unknown field among all's", lambda: larvanto.persons(1, fields="iban,ibna"), ValueError,
     "ibna"),
    ("field twice", lambda: larvanto.persons(1, fields=["pec", "pec"]), ValueError, "twice"),
    ("empty field name", lambda: larvanto.persons(1, fields="pec,,iban"), ValueError, "empty"),
    ("defects over 100", lambda: larvanto.persons(1, defects=100.5), ValueError, "defects"),
    ("defects a str", lambda: larvanto.persons(1, defects="10"), TypeError, "defects"),
    ("sex of window", lambda: larvanto.persons(1, sex="F"), ValueError, "italy"),
    ("bad sex", lambda: larvanto.persons(1, population="italy", sex="X"), ValueError, "sex"),
    ("born backwards", lambda: larvanto.persons(1, population="italy", born=(2000, 1990)),
     ValueError, "born"),
    ("born one year", lambda: larvanto.persons(1, population="italy", born=1990), TypeError,
     "born"),
    ("abroad over 100", lambda: larvanto.persons(1, population="italy", abroad=101), ValueError,
     "abroad"),
    ("missing directory", lambda: larvanto.persons(1, directory="/nonexistent/Comuni.mdb"),
     ValueError, "/nonexistent/Comuni.mdb"),
    ("NUL in a str", lambda: larvanto.persons(1, population="it\0aly"), ValueError, "NUL"),
    ("code not a str", lambda: larvanto.check(42), TypeError, "codes"),
    ("a code not a str", lambda: larvanto.check(["RSSMRC77C05H501S", 42]), TypeError, "code"),
    ("today no date", lambda: larvanto.check("X", today="yesterday"), ValueError, "today"),
    ("today before the persons' births", lambda: larvanto.persons(1, today="1990-01-01"),
     ValueError, "2001-01-01"),
]


@pytest.mark.parametrize("call,error,word", [case[1:] for case in BAD],
                         ids=[case[0] for case in BAD])
def test_bad_input_is_a_clear_error(call, error, word):
    with pytest.raises(error, match=word):
        call()


def test_a_closed_generator_is_an_error():
    with larvanto.Generator(1) as generator:
        generator.fill(0, 2)
    assert generator.closed
    with pytest.raises(ValueError, match="closed"):
        generator.fill(0, 2)


def test_unique_takes_ranges_in_order():
    generator = larvanto.Generator(1, unique=True)
    generator.fill(0, 10)
    with pytest.raises(ValueError, match="start at person 10"):
        generator.fill(0, 10)
