"""The Dask recipe on a local cluster of two worker processes on 127.0.0.1: the shards, made on the
workers, end to end are the command line's one run."""
import os
import subprocess

import pytest

distributed = pytest.importorskip("distributed")

import larvanto.dask  # noqa: E402


@pytest.fixture(scope="module")
def client():
    cluster = distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                       host="127.0.0.1", dashboard_address=None,
                                       worker_dashboard_address=None, silence_logs=40)
    client = distributed.Client(cluster, timeout=60)
    try:
        yield client
    finally:
        client.close(timeout=30)
        cluster.close(timeout=30)


@pytest.mark.parametrize("population", ["window", "italy"])
def test_shards_are_one_run(client, population):
    lines = larvanto.dask.tsv_lines(30_000, seed=42, skip=1_000, shard=7_000,
                                    population=population)
    assert lines.npartitions == 5
    made = "".join(client.compute(lines).result(timeout=60))
    run = subprocess.run([os.environ["LARVANTO_PROGRAM"], "--population", population, "--seed",
                          "42", "--skip", "1000", "--count", "30000", "--format", "tsv",
                          "--no-header"], capture_output=True, check=True)
    assert made == run.stdout.decode("utf-8")
    workers = client.run(os.getpid)
    assert len(set(workers.values())) == 2


def test_rows_and_refusals(client):
    rows = client.compute(larvanto.dask.persons(10, seed=1, shard=3)).result(timeout=60)
    assert rows == [tuple(p) for p in larvanto.persons(10, seed=1)]
    with pytest.raises(ValueError, match="unique"):
        larvanto.dask.persons(10, seed=1, unique=True)
    with pytest.raises(ValueError, match="shard"):
        larvanto.dask.persons(10, seed=1, shard=0)
