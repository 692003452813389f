"""Persons past one machine: the shards of one seed's sequence made on a Dask cluster, each worker
calling larvanto for its own range, so that the shards end to end are one run's persons.

    from dask.distributed import Client
    import larvanto.dask

    client = Client("scheduler:8786")
    lines = larvanto.dask.tsv_lines(10_000_000, seed=42, shard=1_000_000)
    lines.to_textfiles("persons-*.tsv")   # = larvanto --count 10000000 --seed 42 --format tsv
                                          #   --no-header, cut in ten

Every worker needs the package larvanto (and the directory it reads) installed. --unique does not
cross shards: each would be unique on its own only, so it is refused here.
"""
import dask.bag

import larvanto


def _ranges(count, skip, shard):
    count = larvanto._whole("count", count)
    skip = larvanto._whole("skip", skip)
    shard = larvanto._whole("shard", shard, 1)
    return [(first, min(shard, skip + count - first)) for first in range(skip, skip + count, shard)]


def _options(options):
    if options.get("unique"):
        raise ValueError("unique: the shards would each be unique on their own, not together")
    return options


def _rows(seed, first, count, options):
    with larvanto.Generator(seed, **options) as generator:
        return [tuple(person) for person in generator.fill(first, count)]


def _lines(seed, first, count, options):
    with larvanto.Generator(seed, **options) as generator:
        return ["\t".join(person) + "\n" for person in generator.fill(first, count)]


def persons(count, seed, skip=0, shard=100_000, **options):
    """A bag of the persons skip to skip + count - 1 as tuples of the fields, a partition a shard."""
    options = _options(options)
    ranges = _ranges(count, skip, shard)
    return dask.bag.from_sequence(ranges, npartitions=max(len(ranges), 1)).map_partitions(
        lambda part: [row for first, n in part for row in _rows(seed, first, n, options)])


def tsv_lines(count, seed, skip=0, shard=100_000, **options):
    """The same as the command line's tsv lines, without the header."""
    options = _options(options)
    ranges = _ranges(count, skip, shard)
    return dask.bag.from_sequence(ranges, npartitions=max(len(ranges), 1)).map_partitions(
        lambda part: [line for first, n in part for line in _lines(seed, first, n, options)])
