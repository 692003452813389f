#!/usr/bin/env python3
"""Reads a CSV run of --fields all and checks every row's identity against the published rules,
written here from the rules themselves and not from the program's code, and against data/:

  fields_reference.py DATA_DIR TODAY CSV [--unique] [--house-forms]

- IBAN: IT, the ISO 13616 check digits (mod 97-10), the CIN of the Italian BBAN, a bank code of the
  list; every 20th row also by python3-stdnum (stdnum.iban), up to 20,000 rows.
- VAT number: 11 digits, Luhn's check digit, the office of the residence's province, only for
  persons of 18 or more; sampled likewise by stdnum.it.iva.
- Tax code: its check letter by the agency's tables; sampled by stdnum.it.codicefiscale.
- Residence: the ISTAT code, province and region of data/residences.tsv for the municipality named
  (none for one formed since that list), the postcode one of data/postcodes.tsv for that code.
- Address: the same residence as the structured columns, "municipality - street house_number", and
  a house number of the forms real ones take (12, 12/A, 12B, 7 bis, 7 ter, 12/3); with
  --house-forms, each form at the share docs/bulk.md gives it (88 % plain, 5 % 12/A, 2 % 12B,
  3 % bis, 1 % ter, 1 % 12/3) within five standard deviations.
- E-mail and PEC: the person's names as ASCII in the local part; none under 14.
- Documents: the identity card's number two letters (C, A-D), five digits, two letters; issued on or
  after the birth and not after TODAY, valid on TODAY, expiring on the birthday after the years of
  validity by age at issue (3 under 3, 5 under 18, else 10); the passport two letters and seven
  digits, expiring the day of issue those years later.
- With --unique: no tax code, IBAN, VAT number or document number twice.
Exits 1 with a line for each kind of fault, naming its first row.
"""
import calendar
import csv
import datetime
import sys
import re
import unicodedata
from pathlib import Path

HOUSE_NUMBER = re.compile(r'^[1-9][0-9]{0,2}(/[A-D]|[A-C]| bis| ter|/[1-5])?$')
HOUSE_FORMS = {'plain': 0.88, '/letter': 0.05, 'letter': 0.02, ' bis': 0.03, ' ter': 0.01,
               '/digit': 0.01}


def house_form(text):
    match = HOUSE_NUMBER.match(text)
    suffix = match.group(1) if match else None
    if not suffix:
        return 'plain'
    if suffix in (' bis', ' ter'):
        return suffix
    if suffix.startswith('/'):
        return '/digit' if suffix[1].isdigit() else '/letter'
    return 'letter'

ODD = [1, 0, 5, 7, 9, 13, 15, 17, 19, 21, 2, 4, 18, 20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23]


def char_rank(c):
    return ord(c) - 48 if c.isdigit() else ord(c) - 65


def cin(bban22):
    total = 0
    for i, c in enumerate(bban22):
        total += ODD[char_rank(c)] if i % 2 == 0 else char_rank(c)
    return chr(65 + total % 26)


def iban_ok(iban):
    if len(iban) != 27 or not iban.startswith('IT'):
        return False
    moved = iban[4:] + iban[:4]
    number = int(''.join(str(int(c, 36)) for c in moved))
    return number % 97 == 1 and cin(iban[5:]) == iban[4]


def luhn_ok(digits):
    total = 0
    for i, c in enumerate(reversed(digits)):
        d = int(c)
        if i % 2 == 1:
            d = d * 2 - 9 if d > 4 else d * 2
        total += d
    return total % 10 == 0


TAX_ODD = {c: v for c, v in zip('0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ', ODD[:10] + ODD)}


def tax_code_ok(code):
    if len(code) != 16:
        return False
    total = 0
    for i, c in enumerate(code[:15]):
        total += TAX_ODD[c] if i % 2 == 0 else (int(c) if c.isdigit() else ord(c) - 65)
    return code[15] == chr(65 + total % 26)


FORMED = {'101': '079', '102': '079', '103': '003', '108': '015', '109': '044', '110': '072',
          '111': '092'}


def ascii_letters(name):
    folded = unicodedata.normalize('NFKD', name.lower())
    return ''.join(c for c in folded if c.isascii() and c.isalnum())


def day(text):
    return datetime.date.fromisoformat(text)


def years_later(date, years):
    year = date.year + years
    if date.month == 2 and date.day == 29 and not calendar.isleap(year):
        return datetime.date(year, 2, 28)
    return datetime.date(year, date.month, date.day)


def age_on(birth, when):
    return when.year - birth.year - ((when.month, when.day) < (birth.month, birth.day))


def validity(age):
    return 3 if age < 3 else 5 if age < 18 else 10


def card_expiry(birth, issued):
    term = years_later(issued, validity(age_on(birth, issued)))
    birthday = years_later(birth, term.year - birth.year)
    return birthday if birthday >= term else years_later(birth, term.year + 1 - birth.year)


def main():
    data, today, path = Path(sys.argv[1]), day(sys.argv[2]), sys.argv[3]
    unique = '--unique' in sys.argv[4:]
    house_forms = '--house-forms' in sys.argv[4:]
    forms = dict.fromkeys(HOUSE_FORMS, 0)
    names = {}
    for line in (data / 'comuni.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        name, province, code = line.split('\t')
        names[code] = name
    facts = {}
    for line in (data / 'residences.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        code, istat, province, region = line.split('\t')
        facts[istat] = (names[code], province, region)
    postcodes = {}
    for line in (data / 'postcodes.tsv').read_text(encoding='utf-8').splitlines()[1:]:
        istat, postcode = line.split('\t')
        postcodes.setdefault(istat, set()).add(postcode)
    banks = set()
    source = (data.parent / 'generator/identity_lists.cpp').read_text(encoding='utf-8')
    for line in source.splitlines():
        if '// ' in line and line.strip().startswith('{"') and line.strip()[2:7].isdigit():
            banks.add(line.strip()[2:7])

    import stdnum.iban
    import stdnum.it.codicefiscale
    import stdnum.it.iva

    faults = {}
    seen = {key: set() for key in ('tax_code', 'iban', 'vat_number', 'id_card_number',
                                   'passport_number')}
    counts = {'rows': 0, 'vat': 0, 'pec': 0, 'passport': 0, 'email': 0, 'postcode': 0,
              'stdnum': 0}

    def fault(kind, row_number, text):
        faults.setdefault(kind, f'row {row_number}: {text}')

    with open(path, encoding='utf-8', newline='') as file:
        for n, row in enumerate(csv.DictReader(file), start=2):
            counts['rows'] += 1
            birth = day(row['birth_date'])
            age = age_on(birth, today)
            iban = row['iban']
            if not iban_ok(iban):
                fault('iban', n, iban)
            if iban[5:10] not in banks:
                fault('bank code', n, iban)
            tax_code = row['tax_code']
            if not tax_code_ok(tax_code):
                fault('tax code', n, tax_code)
            istat = row['residence_istat_code']
            municipality, province, region = facts.get(istat, (None, None, None))
            known = (row['residence_municipality'], row['residence_province'],
                     row['residence_region']) == (municipality, province, region)
            # A municipality formed since ISTAT's list of 2020 has no facts, and so no VAT office.
            newer = (istat == '' and not row['residence_province'] and not row['residence_region']
                     and not row['postcode'] and not row['vat_number'])
            if not known and not newer:
                fault('residence', n, f"{istat} {row['residence_municipality']}")
            expected = (f"{row['residence_municipality']} - {row['street']} "
                        f"{row['house_number']}")
            if row['address'] != expected:
                fault('address', n, f"{row['address']!r} against {expected!r}")
            if not HOUSE_NUMBER.match(row['house_number']):
                fault('house number', n, repr(row['house_number']))
            forms[house_form(row['house_number'])] += 1
            if row['postcode']:
                counts['postcode'] += 1
                if row['postcode'] not in postcodes.get(istat, ()):
                    fault('postcode', n, f"{row['postcode']} for {istat}")
            elif istat in postcodes:
                fault('postcode missing', n, istat)
            vat = row['vat_number']
            if vat:
                counts['vat'] += 1
                office = FORMED.get(istat[:3], istat[:3])
                if (len(vat) != 11 or not vat.isdigit() or not luhn_ok(vat) or
                        vat[7:10] != office or age < 18 or int(vat[:7]) == 0):
                    fault('vat number', n, f'{vat} for {istat}, age {age}')
                if vat and not row['pec']:
                    fault('vat without pec', n, vat)
            given, surname = ascii_letters(row['given_name']), ascii_letters(row['surname'])
            email = row['email']
            if age < 14:
                if email:
                    fault('e-mail under 14', n, email)
            else:
                counts['email'] += 1
                local = email.split('@')[0].replace('.', '')
                if surname not in local or not (given in local or local.startswith(given[:1])):
                    fault('e-mail', n, f'{email} for {given} {surname}')
            if row['pec']:
                counts['pec'] += 1
                if not row['pec'].startswith(f'{given}.{surname}@') or age < 18:
                    fault('pec', n, row['pec'])
            card = row['id_card_number']
            if not (len(card) == 9 and card[0] == 'C' and card[1] in 'ABCD' and
                    card[2:7].isdigit() and card[7:].isalpha() and card[7:].isupper()):
                fault('id card number', n, card)
            issued, expires = day(row['id_card_issued']), day(row['id_card_expires'])
            if not (birth <= issued <= today <= expires) or expires != card_expiry(birth, issued):
                fault('id card dates', n, f'{birth} {issued} {expires}')
            if row['passport_number']:
                counts['passport'] += 1
                number = row['passport_number']
                issued, expires = day(row['passport_issued']), day(row['passport_expires'])
                if not (len(number) == 9 and number[:2].isalpha() and number[2:].isdigit()):
                    fault('passport number', n, number)
                if not (birth <= issued <= today <= expires) or expires != years_later(
                        issued, validity(age_on(birth, issued))):
                    fault('passport dates', n, f'{birth} {issued} {expires}')
            elif row['passport_issued'] or row['passport_expires']:
                fault('passport dates without a passport', n, row['passport_issued'])
            if n % 20 == 0 and counts['stdnum'] < 20000:
                counts['stdnum'] += 1
                if not stdnum.iban.is_valid(iban):
                    fault('stdnum iban', n, iban)
                if vat and not stdnum.it.iva.is_valid(vat):
                    fault('stdnum iva', n, vat)
                if not stdnum.it.codicefiscale.is_valid(tax_code):
                    fault('stdnum codicefiscale', n, tax_code)
            if unique:
                for key, values in seen.items():
                    value = row[key]
                    if value and value in values:
                        fault(f'{key} twice', n, value)
                    values.add(value)
    if house_forms:
        rows = counts['rows']
        for form, share in HOUSE_FORMS.items():
            sigma = (share * (1 - share) / rows) ** 0.5
            if abs(forms[form] / rows - share) > 5 * sigma:
                faults[f'house numbers {form!r}'] = f'{forms[form] / rows:.4f} against {share}'
    for kind, text in faults.items():
        print(f'fields_reference: {kind}: {text}', file=sys.stderr)
    print('fields_reference: ' + ', '.join(f'{k} {v}' for k, v in counts.items()))
    return 1 if faults else 0


sys.exit(main())
