#!/usr/bin/env python3
"""Joins GeoNames' Italian postal codes (IT.txt) to the municipalities of data/residences.tsv.

  tools/postcodes.py IT.txt > data/postcodes.tsv

A municipality takes the postcodes of GeoNames' places that carry its name (compared without case,
accents, apostrophes, spaces and hyphens) in its province; else in the one province where a place of
that name is; else of the one place of its province whose name begins with its own or begins its
own (GeoNames' older names: Bastia for Bastia Umbra), or those of OTHER_NAMES. Municipalities with none of these get no line,
and their names go to standard error. A city's old single postcode is left out where
the ones that replaced it are there.
"""
import collections
import sys
import unicodedata
from pathlib import Path


# ISTAT's names that GeoNames writes otherwise, by GeoNames' names of the same places.
OTHER_NAMES = {
    "Reggio nell'Emilia": ['Reggio Emilia'],
    'Reggio di Calabria': ['Reggio Calabria'],
    "Cassano all'Ionio": ['Cassano Allo Ionio'],
    'Corigliano-Rossano': ['Corigliano Calabro', 'Rossano'],
}


def norm(text):
    text = unicodedata.normalize('NFD', text.lower())
    return ''.join(c for c in text if c.isalnum() and not unicodedata.combining(c))


def main():
    repo = Path(__file__).resolve().parent.parent
    by_place = collections.defaultdict(set)
    by_name = collections.defaultdict(set)
    by_province = collections.defaultdict(set)
    for row in open(sys.argv[1], encoding='utf-8'):
        fields = row.rstrip('\n').split('\t')
        name, province, postcode = norm(fields[2]), fields[6], fields[1]
        by_place[(name, province)].add(postcode)
        by_name[name].add(province)
        by_province[province].add(name)
    names = {}
    for line in (repo / 'data/comuni.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        name, _, code = line.split('\t')
        names[code] = name
    lines, missing = [], []
    for line in (repo / 'data/residences.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        code, istat, province, _ = line.split('\t')
        name = norm(names[code].split('/')[0])
        postcodes = by_place.get((name, province))
        if not postcodes and names[code] in OTHER_NAMES:
            postcodes = set().union(*(by_place[(norm(other), province)]
                                      for other in OTHER_NAMES[names[code]]))
        if not postcodes and len(by_name.get(name, ())) == 1:
            postcodes = by_place[(name, next(iter(by_name[name])))]
        if not postcodes:
            near = [other for other in by_province.get(province, ())
                    if other.startswith(name) or name.startswith(other)]
            if len(near) == 1:
                postcodes = by_place[(near[0], province)]
        if not postcodes:
            missing.append(names[code])
            continue
        # A city's old single postcode (42100) beside the ones that replaced it (42121-42124).
        general = {p for p in postcodes if p.endswith('100')
                   and any(o != p and o[:3] == p[:3] for o in postcodes)}
        postcodes = postcodes - general
        lines += [f'{istat}\t{postcode}' for postcode in sorted(postcodes)]
    print('istat\tpostcode')
    print('\n'.join(sorted(lines)))
    print(f'postcodes: {len(missing)} municipalities without a postcode: {", ".join(missing)}',
          file=sys.stderr)


main()
