"""A Faker provider of Italian persons with valid tax codes, made by larvanto.

    from faker import Faker
    from larvanto.faker import Provider

    fake = Faker("it_IT")
    fake.add_provider(Provider)
    fake.seed_instance(4321)
    fake.codice_fiscale()   # the same code for the same seed, every run

Each call draws from Faker's own random source, so seed_instance (or Faker.seed) makes the
persons reproducible, and each call gives another person: the first person of a block of the
sequence of seed 0, the block drawn from Faker's random. Every field of --fields all is a method
named larvanto_<field> (larvanto_surname, larvanto_birth_date, larvanto_iban, ...), beside
Faker's own.
"""
import threading

from faker.providers import BaseProvider

import larvanto

# The blocks a person is drawn from: each begins with a person made without reaching it.
_BLOCKS = 1 << 37
_PERSONS_PER_BLOCK = 4096

_lock = threading.Lock()
_generators = {}


def _generator(population):
    with _lock:
        if population not in _generators:
            _generators[population] = larvanto.Generator(0, population=population, fields="all")
        return _generators[population]


class Provider(BaseProvider):
    """Persons of the population italy by default; a subclass may set population = "window"."""

    population = "italy"

    def person(self):
        """One person, a record of every field: surname, given_name, ..., tax_code, street, ..."""
        block = self.generator.random.randrange(_BLOCKS)
        generator = _generator(self.population)
        with _lock:
            return generator.fill(block * _PERSONS_PER_BLOCK, 1)[0]

    def codice_fiscale(self):
        """A valid tax code, of a person who may be born."""
        return self.person().tax_code

    def larvanto_profile(self):
        """One person as a dict of its fields, as Faker's profile() gives one."""
        return self.person()._asdict()


def _field_method(field):
    def method(self):
        return getattr(self.person(), field)

    method.__name__ = "larvanto_" + field
    method.__doc__ = f"The {field.replace('_', ' ')} of a new person."
    return method


for _field in larvanto.ALL_FIELDS:
    setattr(Provider, "larvanto_" + _field, _field_method(_field))
