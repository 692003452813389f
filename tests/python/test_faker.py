"""The Faker provider with Debian's Faker: reproducible from Faker's own seed, a new person each
call, the fields as methods, and Faker's own methods left as they were."""
from faker import Faker

import larvanto
from larvanto.faker import Provider


def faker(seed):
    fake = Faker("it_IT")
    fake.add_provider(Provider)
    fake.seed_instance(seed)
    return fake


def test_the_same_seed_gives_the_same_persons():
    first, again, other = faker(4321), faker(4321), faker(4322)
    codes = [first.codice_fiscale() for _ in range(20)]
    assert [again.codice_fiscale() for _ in range(20)] == codes
    assert [other.codice_fiscale() for _ in range(20)] != codes
    assert len(set(codes)) == 20


def test_a_person_is_a_valid_record_of_larvanto():
    fake = faker(1)
    person = fake.person()
    assert person._fields == larvanto.ALL_FIELDS
    assert larvanto.check(person.tax_code).result == "valid"
    assert fake.larvanto_profile().keys() == set(larvanto.ALL_FIELDS)


def test_each_field_is_a_method():
    fake = faker(7)
    for field in larvanto.ALL_FIELDS:
        assert isinstance(getattr(fake, "larvanto_" + field)(), str)
    assert len(fake.larvanto_birth_date()) == 10
    assert fake.larvanto_iban().startswith("IT") and len(fake.larvanto_iban()) == 27


def test_fakers_own_methods_stay():
    fake = faker(7)
    assert "\n" in fake.address()  # Faker's own, not the person's field
