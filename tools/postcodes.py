#!/usr/bin/env python3
"""Joins GeoNames' Italian postal codes (IT.txt) to the municipalities of data/residences.tsv.

  tools/postcodes.py IT.txt > data/postcodes.tsv

A municipality takes the postcodes of GeoNames' places that carry its name (compared without case,
accents, apostrophes, spaces and hyphens) in its province; else in the one province where a place of
that name is; else of the one place of its province whose name begins with its own or begins its
own (GeoNames' older names: Bastia for Bastia Umbra), or those of OTHER_NAMES; else of the one
place of its province whose name is nearly its own (Reana del Roiale for Reana del Rojale, Puegnago
sul Garda for Puegnago del Garda: a likeness of 0.85 or more, by difflib). A municipality formed by
a merger that GeoNames does not know yet takes its predecessors' postcodes, as the post keeps them:
those of the municipalities of its province that ended on the day it began (data/places.tsv), all
of them when it is the only one formed there that day, else those whose names share a word with
its own (Val di Zoldo from Forno di Zoldo and Zoldo Alto); a predecessor is looked up in the
province only. Municipalities with none of these get no
line, and their names go to standard error. A city's old single postcode is left out where the ones
that replaced it are there.
"""
import collections
import difflib
import math
import re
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


# Sud Sardegna was formed in 2016 from the province of Cagliari and two others; GeoNames still
# files some of its places under them.
EARLIER_PROVINCES = {'SU': ['CA', 'CI', 'VS']}
# Words of merged municipalities' names too common to tie a predecessor to its successor.
COMMON_WORDS = {'alta', 'alto', 'borgo', 'castel', 'colli', 'della', 'monte', 'porte', 'santa',
                'sella', 'terre', 'valle', 'ville'}


def norm(text):
    text = unicodedata.normalize('NFD', text.lower())
    return ''.join(c for c in text if c.isalnum() and not unicodedata.combining(c))


def words(text):
    text = unicodedata.normalize('NFD', text.lower())
    text = ''.join(c for c in text if not unicodedata.combining(c))
    return {w for w in re.split(r'[^a-z]+', text) if len(w) >= 5 and w not in COMMON_WORDS}


def nearly(name, province, by_province):
    best, second = (0.0, None), 0.0
    for other in by_province.get(province, ()):
        ratio = difflib.SequenceMatcher(None, name.replace('j', 'i'),
                                        other.replace('j', 'i')).ratio()
        if ratio > best[0]:
            best, second = (ratio, other), best[0]
        elif ratio > second:
            second = ratio
    return best[1] if best[0] >= 0.85 and second < best[0] else None


def kilometres(a, b):
    (lat1, lon1), (lat2, lon2) = a, b
    x = math.radians(lon2 - lon1) * math.cos(math.radians((lat1 + lat2) / 2))
    return 6371 * math.hypot(x, math.radians(lat2 - lat1))


def main():
    repo = Path(__file__).resolve().parent.parent
    by_place = collections.defaultdict(set)
    by_name = collections.defaultdict(set)
    by_province = collections.defaultdict(set)
    where = collections.defaultdict(list)
    for row in open(sys.argv[1], encoding='utf-8'):
        fields = row.rstrip('\n').split('\t')
        name, province, postcode = norm(fields[2]), fields[6], fields[1]
        by_place[(name, province)].add(postcode)
        if fields[9] and fields[10]:
            where[province].append((float(fields[9]), float(fields[10])))
            where[(name, province)].append((float(fields[9]), float(fields[10])))
        by_name[name].add(province)
        by_province[province].add(name)
    names = {}
    for line in (repo / 'data/comuni.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        name, _, code = line.split('\t')
        names[code] = name
    places = [line.split('\t') for line in
              (repo / 'data/places.tsv').read_text(encoding='utf-8').splitlines()[1:]]
    municipalities = [p for p in places if p[1] == 'C']

    def lookup(text, province, anywhere=True):
        name = norm(text.split('/')[0])
        postcodes = by_place.get((name, province))
        if not postcodes and text in OTHER_NAMES:
            postcodes = set().union(*(by_place[(norm(other), province)]
                                      for other in OTHER_NAMES[text]))
        if not postcodes and anywhere and len(by_name.get(name, ())) == 1:
            # A municipality that moved to the next province (Sappada), not a namesake far off
            # (Calliano of Asti for Calliano of Trento, which GeoNames lacks).
            other = next(iter(by_name[name]))
            near = [b for p in [province] + EARLIER_PROVINCES.get(province, []) for b in where[p]]
            if any(kilometres(a, b) < 60 for a in where[(name, other)] for b in near):
                postcodes = by_place[(name, other)]
        if not postcodes:
            near = [other for other in by_province.get(province, ())
                    if other.startswith(name) or name.startswith(other)]
            if len(near) == 1:
                postcodes = by_place[(near[0], province)]
        for earlier in [province] + EARLIER_PROVINCES.get(province, []):
            if postcodes:
                break
            other = nearly(name, earlier, by_province)
            if other:
                postcodes = by_place[(other, earlier)]
        return postcodes or set()

    def predecessors(code):
        this = next(p for p in municipalities if p[0] == code and p[5] == '9999-12-31')
        _, _, name, province, begin, _ = this
        ended = [p for p in municipalities if p[3] == province and p[5] == begin]
        formed = [p for p in municipalities if p[3] == province and p[4] == begin and
                  p[5] == '9999-12-31']
        if len(formed) > 1:
            ended = [p for p in ended if words(p[2]) & words(name)]
        return set().union(*(lookup(p[2], province, anywhere=False) for p in ended)) if ended else set()

    lines, missing = [], []
    for line in (repo / 'data/residences.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        code, istat, province, _ = line.split('\t')
        postcodes = lookup(names[code], province) or predecessors(code)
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
