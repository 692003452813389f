#!/usr/bin/python3
"""Writes data/ages.tsv, Italy's residents by single year of age and sex, from ISTAT's residents
by region, sex and age band as the Department of Civil Protection republishes them
(dati-statistici-riferimento/popolazione-istat-regione-range.csv of the public repository
pcm-dpc/COVID-19, CC BY 4.0). No network: fetch the repository first and give the file.

  git -C MIRROR show 5035c385:dati-statistici-riferimento/popolazione-istat-regione-range.csv >FILE
  tools/update-ages.py FILE REPOSITORY

Commit 5035c385 (2021-03-29) holds ISTAT's residents of 31 December 2019 (59,641,488) for every
region; the later commit c0c762ad replaced the bands 0-15 and 16-19 of Lombardy with the
vaccination bands 05-11 and 12-19, so its file no longer adds up to Italy.

The bands are 0-15, 16-19, then ten years each up to 80-89, and 90+. Single years are our
interpolation: within 0-89 a monotone cubic (Fritsch-Carlson) through the cumulative counts at the
bands' edges, so every band keeps its total exactly and the curve has no steps at the edges; the
band 90+ falls by 30 % a year up to 109 (0.7^10 leaves about 2 % of the nineties' count at 100 and
over, as ISTAT counts about 14,000 centenarians in 2020).
"""
import csv
import sys

EDGES = [0, 16, 20, 30, 40, 50, 60, 70, 80, 90]
OLDEST = 109
# Bands of the vaccination campaigns, laid over the others: left out.
OVERLAPPING = {"05-11", "12-19"}
DECLINE = 0.7


def pchip_cumulative(xs, ys, points):
    """Monotone cubic through (xs, ys), evaluated at points."""
    n = len(xs)
    h = [xs[i + 1] - xs[i] for i in range(n - 1)]
    d = [(ys[i + 1] - ys[i]) / h[i] for i in range(n - 1)]
    m = [0.0] * n
    m[0], m[-1] = d[0], d[-1]
    for i in range(1, n - 1):
        if d[i - 1] * d[i] <= 0:
            m[i] = 0.0
        else:
            w1, w2 = 2 * h[i] + h[i - 1], h[i] + 2 * h[i - 1]
            m[i] = (w1 + w2) / (w1 / d[i - 1] + w2 / d[i])
    out = []
    for x in points:
        i = max(j for j in range(n - 1) if xs[j] <= x) if x < xs[-1] else n - 2
        t = (x - xs[i]) / h[i]
        h00, h10 = 2 * t**3 - 3 * t**2 + 1, t**3 - 2 * t**2 + t
        h01, h11 = -2 * t**3 + 3 * t**2, t**3 - t**2
        out.append(h00 * ys[i] + h10 * h[i] * m[i] + h01 * ys[i + 1] + h11 * h[i] * m[i + 1])
    return out


def single_years(bands):
    cumulative = [0.0]
    for low, high in zip(EDGES, EDGES[1:]):
        cumulative.append(cumulative[-1] + bands[f"{low}-{high - 1}"])
    at = pchip_cumulative(EDGES, cumulative, list(range(0, 91)))
    years = [at[a + 1] - at[a] for a in range(90)]
    top = bands["90+"]
    tail = [DECLINE**k for k in range(OLDEST - 90 + 1)]
    years += [top * t / sum(tail) for t in tail]
    # Whole numbers that still add up to each band: largest remainders within the band.
    counts = []
    limits = EDGES + [OLDEST + 1]
    for low, high in zip(limits, limits[1:]):
        part = years[low:high]
        total = round(sum(part))
        whole = [int(v) for v in part]
        order = sorted(range(len(part)), key=lambda k: whole[k] - part[k])
        for k in order[: total - sum(whole)]:
            whole[k] += 1
        counts += whole
    return counts


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    men, women = {}, {}
    with open(argv[1], encoding="utf-8", newline="") as f:
        for row in csv.DictReader(f):
            band = row["range_eta"]
            if band in OVERLAPPING:
                continue
            men[band] = men.get(band, 0) + int(row["totale_genere_maschile"])
            women[band] = women.get(band, 0) + int(row["totale_genere_femminile"])
    expected = {f"{a}-{b - 1}" for a, b in zip(EDGES, EDGES[1:])} | {"90+"}
    if set(men) != expected:
        print(f"update-ages: bands {sorted(men)}, not {sorted(expected)}", file=sys.stderr)
        return 1
    m, w = single_years(men), single_years(women)
    assert sum(m) == sum(men.values()) and sum(w) == sum(women.values())
    with open(f"{argv[2]}/data/ages.tsv", "w", encoding="utf-8", newline="\n") as out:
        out.write("age\tmen\twomen\n")
        for age, (a, b) in enumerate(zip(m, w)):
            out.write(f"{age}\t{a}\t{b}\n")
    print(f"update-ages: {sum(m)} men, {sum(w)} women, ages 0 to {OLDEST}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
