"""Fixtures of reproducible persons for pytest: `-p larvanto.pytest_plugin`, or by itself once the
package is installed.

    def test_signup(larvanto_person):
        assert len(larvanto_person.tax_code) == 16

    def test_bulk(larvanto_persons):
        people = larvanto_persons(100)

Each test has its own persons, the same in every run: their seed comes from the test's id, and
from --larvanto-seed, which changes every test's persons at once.
"""
import hashlib

import pytest

import larvanto


def pytest_addoption(parser):
    group = parser.getgroup("larvanto")
    group.addoption("--larvanto-seed", type=int, default=0, metavar="N",
                    help="mixed into every test's seed of persons (default 0)")
    group.addoption("--larvanto-population", default="italy", choices=["italy", "window"],
                    help="the population of the persons (default italy)")


def pytest_report_header(config):
    return (f"larvanto: seed {config.getoption('larvanto_seed')}, population "
            f"{config.getoption('larvanto_population')}")


def _seed(config, nodeid):
    text = f"{config.getoption('larvanto_seed')}:{nodeid}".encode("utf-8")
    return int.from_bytes(hashlib.sha256(text).digest()[:8], "little")


@pytest.fixture
def larvanto_persons(request):
    """A function of a count: that many more persons of the test's own sequence."""
    config = request.config
    generator = larvanto.Generator(_seed(config, request.node.nodeid),
                                   population=config.getoption("larvanto_population"))
    made = 0

    def persons(count):
        nonlocal made
        records = generator.fill(made, count)
        made += len(records)
        return records

    yield persons
    generator.close()


@pytest.fixture
def larvanto_person(larvanto_persons):
    """One person of the test's own sequence."""
    return larvanto_persons(1)[0]
