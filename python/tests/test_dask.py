"""quorvandelite.dask on a real cluster on this machine: a dask-scheduler and
dask-worker processes started as a user starts them, on 127.0.0.1 only.
Everything it works out must equal the single process's results and the
command line's output, byte for byte and value for value."""

from __future__ import annotations

import io
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
from collections.abc import Iterator
from pathlib import Path

import dask.dataframe as dd
import numpy as np
import pandas as pd
import pytest
from distributed import Client

import quorvandelite
from conftest import program
from quorvandelite import dask as qdask

# The client's event loop under Debian's tornado, not a fault of ours.
pytestmark = pytest.mark.filterwarnings("ignore:make_current is deprecated:DeprecationWarning")
LOANS = 200_000
# (schedule, format): the four forms of the batch output.
FORMS = [(False, "csv"), (True, "csv"), (False, "jsonl"), (True, "jsonl")]
FORM_IDS = ["totals-csv", "schedule-csv", "totals-jsonl", "schedule-jsonl"]


def command(name: str) -> str:
    """Dask's command next to this Python's, as its package installs it."""
    beside = Path(sys.executable).with_name(name)
    found = str(beside) if beside.exists() else shutil.which(name)
    if found is None:
        pytest.fail(f"{name} is not installed (Debian: python3-distributed)")
    return found


def cli_batch(path: Path, schedule: bool, format: str) -> bytes:
    args = [program(), "batch", str(path), "--format", format]
    if schedule:
        args.append("--schedule")
    return subprocess.run(args, stdout=subprocess.PIPE, check=False).stdout


class Cluster:
    def __init__(self, folder: Path) -> None:
        self.folder = folder
        self.scheduler_file = folder / "scheduler.json"
        package_root = Path(quorvandelite.__file__).resolve().parents[1]
        self.env = dict(os.environ)
        self.env["PYTHONPATH"] = os.pathsep.join(
            [str(package_root)] + [p for p in [os.environ.get("PYTHONPATH")] if p]
        )
        self.processes: list[subprocess.Popen[bytes]] = []

    def start(self, *args: str) -> subprocess.Popen[bytes]:
        log = open(self.folder / f"process-{len(self.processes)}.log", "wb")
        process = subprocess.Popen(
            args, env=self.env, stdout=log, stderr=subprocess.STDOUT, cwd=self.folder
        )
        log.close()
        self.processes.append(process)
        return process

    def start_worker(self, name: str) -> subprocess.Popen[bytes]:
        # No nanny: a killed worker stays dead, as a lost machine does.
        return self.start(
            command("dask-worker"), "--scheduler-file", str(self.scheduler_file),
            "--host", "127.0.0.1", "--nthreads", "1", "--no-nanny", "--no-dashboard",
            "--memory-limit", "0", "--name", name,
            "--local-directory", str(self.folder / name),
        )

    def stop(self) -> None:
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
        for process in self.processes:
            try:
                process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


@pytest.fixture(scope="module")
def cluster(tmp_path_factory: pytest.TempPathFactory) -> Iterator[tuple[Cluster, Client]]:
    cluster = Cluster(tmp_path_factory.mktemp("cluster"))
    try:
        cluster.start(
            command("dask-scheduler"), "--host", "127.0.0.1", "--port", "0",
            "--no-dashboard", "--scheduler-file", str(cluster.scheduler_file),
        )
        for name in ("worker-1", "worker-2"):
            cluster.start_worker(name)
        deadline = time.monotonic() + 30
        while not cluster.scheduler_file.exists():
            if time.monotonic() > deadline or cluster.processes[0].poll() is not None:
                pytest.fail("the scheduler did not start")
            time.sleep(0.05)
        client = Client(scheduler_file=str(cluster.scheduler_file), timeout=30)
        client.wait_for_workers(2, timeout=30)
        yield cluster, client
        client.close()
    finally:
        cluster.stop()


@pytest.fixture(scope="module")
def loans() -> pd.DataFrame:
    """Random loans, and among them loans that stop (no rate, no months) and
    loans with a payment of their own."""
    draw = np.random.default_rng(26)
    frame = pd.DataFrame({
        "amount": draw.integers(100, 1_000_000, LOANS).astype(np.float64),
        "rate": draw.integers(0, 2500, LOANS) / 100,
        "months": draw.integers(0, 25, LOANS),
    })
    return frame


@pytest.fixture(scope="module")
def loans_file(loans: pd.DataFrame, tmp_path_factory: pytest.TempPathFactory) -> Path:
    path = tmp_path_factory.mktemp("loans") / "loans.csv"
    loans.to_csv(path, index=False)
    return path


def test_totals_on_the_cluster_are_the_single_process_totals(
    cluster: tuple[Cluster, Client], loans: pd.DataFrame, loans_file: Path
) -> None:
    _, client = cluster
    frame = dd.from_pandas(loans, npartitions=12)
    lazy = qdask.totals(frame)
    assert isinstance(lazy, dd.DataFrame)
    expected = quorvandelite.totals_frame(loans)
    got = client.compute(lazy).result()
    pd.testing.assert_frame_equal(got, expected, check_exact=True)
    # The lazy frame's description is the computed one's.
    pd.testing.assert_series_equal(lazy.dtypes, got.dtypes)

    texts = client.compute(qdask.totals(frame, text=True)).result()
    printed = pd.read_csv(
        io.BytesIO(cli_batch(loans_file, False, "csv")), dtype=str, keep_default_na=False
    )
    for column in ("payment", "last_payment", "total_payments", "total_interest"):
        assert (texts[column].fillna("").to_numpy() == printed[column].to_numpy()).all(), column


def test_every_partition_has_the_lazy_frames_columns(cluster: tuple[Cluster, Client]) -> None:
    """An empty partition, one with a loan that stops and one without."""
    _, client = cluster
    loans = pd.DataFrame({"amount": [1000, 2000, 3000, 4000, 5000, 6000], "rate": [5, 6, 0, 8, 7, 9],
                          "months": [12, 24, 36, 48, 60, 72]})
    frame = dd.from_pandas(loans, npartitions=3)
    frame = frame[frame["amount"] > 2500]
    for text in (False, True):
        lazy = qdask.totals(frame, text=text)
        assert lazy.dtypes["message"] == pd.StringDtype()
        for number in range(lazy.npartitions):
            part = client.compute(lazy.get_partition(number)).result()
            pd.testing.assert_series_equal(part.dtypes, lazy.dtypes)
        pd.testing.assert_frame_equal(
            client.compute(lazy).result(),
            quorvandelite.totals_frame(loans[loans["amount"] > 2500], text=text), check_exact=True)


def test_schedules_on_the_cluster_are_the_single_process_rows(
    cluster: tuple[Cluster, Client], loans: pd.DataFrame, loans_file: Path
) -> None:
    _, client = cluster
    frame = dd.from_pandas(loans, npartitions=12)
    lazy = qdask.schedules(frame)
    assert isinstance(lazy, dd.DataFrame)
    got = client.compute(lazy).result().reset_index(drop=True)
    expected = quorvandelite.schedule_frame(loans).reset_index(drop=True)
    pd.testing.assert_frame_equal(got, expected, check_exact=True)
    pd.testing.assert_series_equal(lazy.dtypes, got.dtypes)

    texts = client.compute(qdask.schedules(frame, text=True)).result()
    printed = pd.read_csv(
        io.BytesIO(cli_batch(loans_file, True, "csv")), dtype=str, keep_default_na=False
    )
    printed = printed[printed["month"] != ""]  # the records of loans that stop
    assert len(texts) == len(printed) == len(got)
    # The file's line of a loan: its place among the loans, after the header.
    assert (texts["loan"].to_numpy() + 2 == printed["line"].astype(np.int64).to_numpy()).all()
    assert (texts["month"].to_numpy() == printed["month"].astype(np.int64).to_numpy()).all()
    for column in ("balance", "interest", "interest_to_date"):
        assert (texts[column].to_numpy() == printed[column].to_numpy()).all(), column


@pytest.mark.parametrize("schedule, format", FORMS, ids=FORM_IDS)
def test_batch_files_writes_one_runs_bytes(
    cluster: tuple[Cluster, Client], loans_file: Path, tmp_path: Path,
    schedule: bool, format: str,
) -> None:
    _, client = cluster
    output = tmp_path / "out"
    failed = qdask.batch_files(loans_file, output, schedule=schedule, format=format,
                               client=client, piece_size=100_000)
    expected = cli_batch(loans_file, schedule, format)
    assert output.read_bytes() == expected
    single, single_failed = quorvandelite.batch(loans_file, schedule=schedule, format=format)
    assert single == expected
    assert failed == single_failed > 0
    assert not [name for name in os.listdir(tmp_path) if name != "out"]


# Files whose cuts a line count alone would get wrong: where the header is,
# what is skipped, how lines end.
ODD_FILES = {
    "header after comments and blanks": b"# loans\n\n  \n# more\namount,rate,months\n1000,5,12\n\n2000,6,24\n",
    "byte order mark and header": b"\xef\xbb\xbfamount,rate,months\n1000,5,12\n2000,6,24\n",
    "no header": b"1000,5,12\n2000,6,24\n# note\n3000,7,36\n",
    "header words later are a bad line": b"1000,5,12\namount,rate,months\n2000,6,24\n",
    "header alone": b"amount,rate,months\n",
    "comments alone": b"# a\n# b\n\n",
    "empty": b"",
    "crlf and no final line end": b"amount,rate,months\r\n1000,5,12\r\n\r\n2000,6,24\r\n3000,7,36",
    "quoted fields and a payment": b'"amount","rate","months","payment"\n"1000","5","12",""\n"1000",5,12,200\n',
    "a line too long": b"amount,rate,months\n" + b"1" * 5000 + b"\n1000,5,12\n",
    "a long line first": b"9" * 5000 + b"\namount,rate,months\n1000,5,12\n",
    "bad lines": b"amount,rate,months\n1000,0,12\nx,y,z\n1000,5\n1000,5,12\n",
    "many comments before the header": b"# c\n" * 3000 + b"amount,rate,months\n" + b"1000,5,12\n" * 50,
}


@pytest.mark.parametrize("piece_size", [1, 7, 4096, None])
@pytest.mark.parametrize("name", list(ODD_FILES))
def test_batch_files_on_odd_files(
    cluster: tuple[Cluster, Client], tmp_path: Path, name: str, piece_size: int | None
) -> None:
    _, client = cluster
    path = tmp_path / "loans.csv"
    path.write_bytes(ODD_FILES[name])
    for schedule, format in FORMS:
        output = tmp_path / "out"
        qdask.batch_files([path], [output], schedule=schedule, format=format,
                          client=client, piece_size=piece_size)
        assert output.read_bytes() == cli_batch(path, schedule, format), (schedule, format)


def test_batch_files_of_many_files_and_bad_arguments(
    cluster: tuple[Cluster, Client], tmp_path: Path
) -> None:
    _, client = cluster
    inputs = []
    for index, data in enumerate(ODD_FILES.values()):
        inputs.append(tmp_path / f"in-{index}.csv")
        inputs[-1].write_bytes(data)
    outputs = [tmp_path / f"out-{index}" for index in range(len(inputs))]
    qdask.batch_files(inputs, outputs, format="jsonl", client=client, piece_size=16)
    for path, output in zip(inputs, outputs):
        assert output.read_bytes() == cli_batch(path, False, "jsonl"), path.name
    # Without a client: Dask's default scheduler.
    qdask.batch_files(inputs[0], outputs[0], schedule=True, piece_size=8)
    assert outputs[0].read_bytes() == cli_batch(inputs[0], True, "csv")

    for arguments, problem in [
        ({"paths": inputs, "output": outputs[:1]}, "output"),
        ({"paths": inputs[0], "output": outputs[0], "format": "json"}, "format"),
        ({"paths": inputs[0], "output": outputs[0], "piece_size": 0}, "piece_size"),
    ]:
        with pytest.raises(ValueError, match=problem):
            qdask.batch_files(client=client, **arguments)  # type: ignore[arg-type]
    with open(outputs[0], "wb") as file:
        for arguments, problem in [
            ({"paths": inputs[0], "output": file}, "output"),
            ({"paths": 3, "output": outputs[0]}, "paths"),
            ({"paths": [inputs[0], None], "output": outputs[:2]}, "paths"),
        ]:
            with pytest.raises(TypeError, match=problem):
                qdask.batch_files(client=client, **arguments)  # type: ignore[arg-type]


def test_a_worker_killed_in_the_middle_of_a_job_changes_no_byte(
    cluster: tuple[Cluster, Client], loans_file: Path, tmp_path: Path
) -> None:
    processes, client = cluster
    victim = processes.start_worker("victim")
    client.wait_for_workers(3, timeout=30)
    address = next(address for address, info in client.scheduler_info()["workers"].items()
                   if info["name"] == "victim")
    output = tmp_path / "schedule.csv"
    outcome: list[object] = []

    def job() -> None:
        try:
            outcome.append(qdask.batch_files(loans_file, output, schedule=True,
                                             client=client, piece_size=40_000))
        except BaseException as problem:  # handed to the test's thread
            outcome.append(problem)

    runner = threading.Thread(target=job)
    runner.start()
    deadline = time.monotonic() + 30
    while not client.processing(workers=[address]).get(address):
        assert runner.is_alive(), "the job ended before the victim got a piece"
        assert time.monotonic() < deadline
        time.sleep(0.002)
    victim.send_signal(signal.SIGKILL)
    victim.wait()
    runner.join(timeout=60)
    assert not runner.is_alive()
    assert address not in client.scheduler_info()["workers"]
    assert not isinstance(outcome[0], BaseException), outcome[0]
    assert output.read_bytes() == cli_batch(loans_file, True, "csv")
