"""Fictitious Italian persons with valid tax codes, and the check of a code.

    >>> import larvanto
    >>> first = next(larvanto.persons(1, seed=42))
    >>> len(first.tax_code)
    16

persons() gives the persons of `larvanto --seed SEED --skip SKIP`, the same field for field;
check() gives the records of `larvanto --check`. Bad input raises TypeError or ValueError.
"""
import collections
import functools
import itertools
import operator
import os

from . import _larvanto

__all__ = ["persons", "check", "Generator", "Person", "Check", "FIELDS", "ALL_FIELDS",
           "CHECK_FIELDS", "version"]

version = _larvanto.version
CHECK_FIELDS = tuple(_larvanto.check_fields)
Check = collections.namedtuple("Check", CHECK_FIELDS)
Check.__doc__ = "One code's check, as `larvanto --check` gives it; a field it cannot tell is None."

_STRINGS = {"population", "directory", "sex"}


@functools.lru_cache(maxsize=None)
def _record_type(fields):
    return collections.namedtuple("Person", fields)


def _text(name, value):
    if value is not None and not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    if value is not None and "\0" in value:
        raise ValueError(f"{name} must not hold a NUL character")
    return value


def _whole(name, value, least=0):
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an int, not bool")
    try:
        value = operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an int, not {type(value).__name__}") from None
    if value < least:
        raise ValueError(f"{name} must be at least {least}, not {value}")
    if value >= 1 << 64:
        raise ValueError(f"{name} must be less than 2**64, not {value}")
    return value


def _pair(name, value, what, unset):
    if value is None:
        return unset
    if isinstance(value, (str, bytes)) or not hasattr(value, "__len__") or len(value) != 2:
        raise TypeError(f"{name} must be a pair of {what}")
    first, last = (_whole(name, item) for item in value)
    if last >= 1 << 31:
        raise ValueError(f"{name}: {last} is too large")
    return first, last


def _percent(name, value):
    """A percent from 0 to 100 in millionths, as the command line reads it."""
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise TypeError(f"{name} must be a number, not {type(value).__name__}")
    if not 0 <= value <= 100:
        raise ValueError(f"{name} must be a percent from 0 to 100, not {value}")
    return round(value * 10_000)


class Generator:
    """A seed's sequence of persons, with the command line's choices.

    population: "window" (the default) or "italy"; for italy, sex ("M" or "F"), born (a pair of
    years, first and last), age (a pair of ages on today's date, youngest and oldest), abroad (the
    percent born abroad, 0 to 100, as --abroad). today ("YYYY-MM-DD", the local date by default):
    the day of ages, births, documents and defects. unique: no tax code twice among the persons
    made, in their order. fields: the names of the record's fields, in order, as --fields takes
    them (a list, or a str with commas), or "all" for ALL_FIELDS (FIELDS by default). defects: the
    percent of records whose code carries one defect, 0 to 100, as --defects; the records then
    end in the field defect, the defect's word ("" on the others). directory: the directory file
    (the installed one by default).
    """

    def __init__(self, seed=None, *, population=None, sex=None, born=None, age=None,
                 abroad=None, today=None, unique=False, fields=None, defects=None,
                 directory=None):
        if seed is None:
            seed = int.from_bytes(os.urandom(8), "little")
        self.seed = _whole("seed", seed)
        born_from, born_to = _pair("born", born, "years (first, last)", (0, 0))
        youngest, oldest = _pair("age", age, "ages (youngest, oldest)", (-1, -1))
        if abroad is None:
            share = -1
        else:
            share = _percent("abroad", abroad)
        defect_share = -1 if defects is None else _percent("defects", defects)
        if not isinstance(unique, bool):
            raise TypeError(f"unique must be a bool, not {type(unique).__name__}")
        if fields is not None:
            if isinstance(fields, str):
                fields = fields.split(",")
            fields = [_text("fields", name) for name in fields]
            if any("," in name for name in fields) or not fields:
                raise ValueError("fields must name one field or more, without commas")
        self._generator = _larvanto.Generator(
            _text("population", population), _text("directory", directory), self.seed,
            _text("sex", sex), born_from, born_to, youngest, oldest, share,
            _text("today", today), unique,
            ",".join(fields) if fields is not None else None, defect_share)
        self.fields = tuple(self._generator.field_names())
        self.record_type = _record_type(self.fields)
        self._next = 0

    def fill(self, first, count):
        """The persons first to first + count - 1 of the sequence, as a list of records."""
        first, count = _whole("first", first), _whole("count", count)
        records = []
        while count > 0:
            n = min(count, _larvanto.MOST_AT_ONCE)
            records += self._generator.fill(first, n, self.record_type)
            first, count = first + n, count - n
        return records

    def persons(self, count, skip=0):
        """An iterator over count persons from skip on, made a few thousand at a time."""
        count, skip = _whole("count", count), _whole("skip", skip)
        if skip + count > 1 << 64:
            raise ValueError("skip + count must be at most 2**64")
        return itertools.chain.from_iterable(self._chunks(skip, count))

    def _chunks(self, first, count):
        step = 4096
        while count > 0:
            n = min(step, count)
            yield self._generator.fill(first, n, self.record_type)
            first, count = first + n, count - n
            step = min(step * 4, _larvanto.MOST_AT_ONCE)

    def close(self):
        self._generator.close()

    @property
    def closed(self):
        return self._generator.closed

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def persons(count, seed=None, skip=0, **options):
    """An iterator of count persons: those of `larvanto --count COUNT --seed SEED --skip SKIP`.

    The options are Generator's. Each person is a namedtuple whose fields are named as the
    command line's columns (surname, given_name, birth_date, ..., tax_code; fields="all" or a
    list of names for others: iban, email, id_card_number, ...).
    """
    count, skip = _whole("count", count), _whole("skip", skip)
    return Generator(seed, **options).persons(count, skip)


def check(codes, *, today=None, strict=False, directory=None):
    """The check of one code (a str or bytes) as a Check, or of an iterable of codes as a list.

    today ("YYYY-MM-DD", the local date by default) makes a birth date future; with strict, a
    valid code with notes gets its first note as its result, as --strict does.
    """
    if not isinstance(strict, bool):
        raise TypeError(f"strict must be a bool, not {type(strict).__name__}")
    checker = _larvanto.Checker(_text("directory", directory), _text("today", today), strict)
    try:
        if isinstance(codes, (str, bytes, bytearray)):
            return _check_one(checker, codes)
        try:
            items = iter(codes)
        except TypeError:
            raise TypeError(f"codes must be a str, bytes or an iterable of them, not "
                            f"{type(codes).__name__}") from None
        return [_check_one(checker, code) for code in items]
    finally:
        checker.close()


def _check_one(checker, code):
    if isinstance(code, str):
        code = code.encode("utf-8", "surrogateescape")
    elif isinstance(code, (bytes, bytearray)):
        code = bytes(code)
    else:
        raise TypeError(f"a code must be a str or bytes, not {type(code).__name__}")
    return checker.check(code, Check)


ALL_FIELDS = tuple(_larvanto.person_fields)
"""Every field a person has, in the order of --fields all."""
FIELDS = ALL_FIELDS[:_larvanto.default_field_count]
"""The fields of a record by default: the command line's default columns."""
Person = _record_type(FIELDS)
