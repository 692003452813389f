"""The pytest plugin: each test's persons come from its id, the same in every run, and change with
--larvanto-seed."""
import re

import larvanto

pytest_plugins = ["pytester"]

INNER = """
def test_one(larvanto_person, larvanto_persons):
    print("ONE", larvanto_person.tax_code, [p.tax_code for p in larvanto_persons(2)])

def test_two(larvanto_person):
    print("TWO", larvanto_person.tax_code)
"""


def codes_of(result):
    # With -s the printed line may follow the test file's name.
    found = (re.search(r"(ONE|TWO) .*", line) for line in result.outlines)
    return sorted(match.group(0) for match in found if match)


def run(pytester, *args):
    pytester.makepyfile(test_inner=INNER)
    result = pytester.runpytest_subprocess("-p", "larvanto.pytest_plugin", "-s", *args)
    result.assert_outcomes(passed=2)
    return codes_of(result)


def test_persons_are_the_tests_own_and_reproducible(pytester):
    first = run(pytester)
    assert run(pytester) == first
    one = next(line for line in first if line.startswith("ONE")).split()
    two = next(line for line in first if line.startswith("TWO")).split()
    assert one[1] != two[1]
    assert one[1] not in one[2:]
    assert run(pytester, "--larvanto-seed", "5") != first


def test_the_fixtures_give_persons(larvanto_person, larvanto_persons):
    assert isinstance(larvanto_person, larvanto.Person)
    more = larvanto_persons(3)
    assert len(more) == 3 and larvanto_person not in more
    assert [c.result for c in larvanto.check([p.tax_code for p in more])] == ["valid"] * 3
