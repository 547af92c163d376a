"""The Python module's speed and memory against the command line and the
numpy program (bench/numpy-batch.py), and quorvandelite.dask on a local
cluster against one worker. Each repetition times every side once, one
after the other, so that all meet the same load of a shared machine; the
ratios are taken within a repetition and reported as min / median, with
the target on the median. A missed target prints MISS and does not fail
the script; figures that differ where they must not do.

    make python-bench        (or: PYTHONPATH=<the module's folder> python3 bench/python-bench.py)

  CORE     the core of the one-core figures (default the last one)
  CORES    the cores of the cluster's workers, e.g. 7-14 (default the last 8)
  CLIENT_CORES  the cores of the cluster's scheduler and client, which share
           this process (default the two below the workers')
  REPEAT   repetitions (default 5; 3 for the cluster)
  PROGRAM  the command line (default build/app/quorvandelite)
  --quick  no 1,000,000-loan schedule in the memory figures

How both sides of the rows are warmed: each side runs once untimed before
the repetitions, and every timed run then makes its result afresh, as a
user's call does, after the previous run's result is freed; that memory is
cold (small pages only), as it comes by default, or warm, for both sides
alike (WARMING, below), each way measured in a Python of its own. The rows
are held to two numpy programs: schedule_rows, the month loop's int64 cents
in a [month][loan] layout, and schedule_frame_rows, the frame's own rows as
arrays (its loan places, months and dollars, each loan's real months in
order).
"""

from __future__ import annotations

import gc
import importlib.util
import io
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
import pandas as pd

import quorvandelite
from quorvandelite import dask as qdask

ROOT = Path(__file__).resolve().parents[1]
PROGRAM = os.environ.get("PROGRAM", str(ROOT / "build" / "app" / "quorvandelite"))
CORE = int(os.environ.get("CORE", os.cpu_count() - 1))
REPEAT = int(os.environ.get("REPEAT", 5))
QUICK = "--quick" in sys.argv
TOTALS_LOANS = 100_000
ROWS_LOANS = 20_000
CLUSTER_LOANS = 1_000_000
WORKERS = 8
MONEY = ["balance", "interest", "interest_to_date"]


def cores(text: str | None) -> list[int]:
    if not text:
        last = os.cpu_count() or 1
        return list(range(max(0, last - WORKERS), last))
    found: list[int] = []
    for part in text.split(","):
        low, _, high = part.partition("-")
        found.extend(range(int(low), int(high or low) + 1))
    return found


def numpy_program():
    spec = importlib.util.spec_from_file_location("numpy_batch", ROOT / "bench" / "numpy-batch.py")
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def loans_file(folder: Path, count: int) -> Path:
    path = folder / f"loans-{count}.csv"
    if not path.exists():
        with open(path, "wb") as out:
            subprocess.run([str(ROOT / "bench" / "bench-loans.sh"), str(count)], stdout=out, check=True)
    return path


def arrays(loans: pd.DataFrame):
    return (loans["amount"].to_numpy(np.float64), loans["rate"].to_numpy(np.float64),
            loans["months"].to_numpy(np.int64))


def timed(work) -> float:
    start = time.perf_counter()
    work()
    return time.perf_counter() - start


def command_time(*args: str, program: bool = True) -> float:
    """A run of the command line (or another command) on the bench's core,
    its output to /dev/null."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        subprocess.run(["taskset", "-c", str(CORE), *([PROGRAM] if program else []), *args], stdout=null,
                       stderr=subprocess.DEVNULL, check=False)
        return time.perf_counter() - start


def ratios(values: list[float], target: float | None = None) -> str:
    text = f"{min(values):.2f} / {statistics.median(values):.2f}"
    if target is not None:
        verdict = "OK" if statistics.median(values) >= target else "MISS"
        text += f" (target {target:g}: {verdict})"
    return text


def millions(rate: float) -> str:
    return f"{rate / 1e6:.2f} M"


def cents(values: np.ndarray) -> np.ndarray:
    return np.rint(values * 100).astype(np.int64)


def bench_totals(folder: Path, numpy_batch) -> None:
    path = loans_file(folder, TOTALS_LOANS)
    loans = pd.read_csv(path)
    amount, rate, months = arrays(loans)
    ours = quorvandelite.totals_frame(loans)
    theirs = numpy_batch.totals(amount, rate, months)
    names = ["payment", "last_payment", "total_payments", "total_interest"]
    off = sum(int((cents(ours[name].to_numpy()) != column).sum()) for name, column in zip(names, theirs))
    vs_cli, vs_numpy, vs_loop, best = [], [], [], 0.0
    for _ in range(REPEAT):
        cli = command_time("batch", str(path))
        frame = timed(lambda: quorvandelite.totals_frame(loans))
        program = command_time(sys.executable, str(ROOT / "bench" / "numpy-batch.py"), str(path), program=False)
        loop = timed(lambda: numpy_batch.totals(amount, rate, months))
        vs_cli.append(cli / frame)
        vs_numpy.append(program / frame)
        vs_loop.append(loop / frame)
        best = max(best, TOTALS_LOANS / frame)
    print(f"totals_frame, {TOTALS_LOANS} loans of 360 months, core {CORE}, {REPEAT} repetitions:")
    print(f"  loans/s (fastest run): totals_frame {best:.0f}")
    print(f"  totals_frame / batch (the command line), min / median: {ratios(vs_cli, 0.8)}")
    print(f"  totals_frame / the numpy program (its file in, its CSV out, as batch-bench.sh runs it),"
          f" min / median: {ratios(vs_numpy, 2)}")
    print(f"  totals_frame / the numpy program's month loop alone (its arrays in memory), min / median:"
          f" {ratios(vs_loop)}")
    print(f"  figures where numpy's cents differ from ours: {off} of {4 * TOTALS_LOANS}")


def count_off_rows(folder: Path, numpy_batch) -> None:
    """Rows where numpy's cents differ from ours, over the totals' loans,
    and ours against the command line on those loans."""
    loans = pd.read_csv(loans_file(folder, TOTALS_LOANS))
    off_rows = 0
    rows = 0
    off_loans: list[int] = []
    for start in range(0, len(loans), 10_000):
        part = loans.iloc[start:start + 10_000]
        ours = quorvandelite.schedule_frame(part)
        place = ours["loan"].to_numpy() - part.index[0]
        month = ours["month"].to_numpy() - 1
        theirs = numpy_batch.schedule_rows(*arrays(part))
        differs = np.zeros(len(ours), bool)
        for name, column in zip(MONEY, theirs):
            differs |= cents(ours[name].to_numpy()) != column[month, place]
        rows += len(ours)
        off_rows += int(differs.sum())
        off_loans.extend(sorted(set(ours["loan"].to_numpy()[differs].tolist())))
        del ours, theirs
    # Ours on the loans where numpy's rows differ, against the command line's.
    ours_off = 0
    if off_loans:
        chosen = loans.loc[off_loans]
        printed = subprocess.run([PROGRAM, "batch", "--schedule", "-"], input=chosen.to_csv(index=False).encode(),
                                 stdout=subprocess.PIPE, check=False).stdout
        expected = pd.read_csv(io.BytesIO(printed), dtype=str, keep_default_na=False)
        got = quorvandelite.schedule_frame(chosen, text=True)
        for name in MONEY:
            ours_off += int((got[name].to_numpy() != expected[name].to_numpy()).sum())
    print(f"  rows where numpy's cents differ from ours: {off_rows} of {rows} "
          f"(in {len(off_loans)} loans; ours against the command line's texts there: {ours_off} differ)")


# How the rows' memory is first touched, each way in a Python of its own:
# "cold", every run's result in memory fresh from the kernel, in pages of
# 4 KiB for both sides (transparent huge pages turned off for the process,
# and numpy's own request for them); "default", fresh from the kernel as
# each side asks for it by default (numpy and the module advise their large
# arrays for huge pages where the kernel offers them on request); and
# "warm", the allocator keeping what it frees (never a mapping of its own,
# never trimmed), so that every run after the first fills memory already
# touched, for both sides.
WARM_MALLOC = {"GLIBC_TUNABLES": "glibc.malloc.mmap_max=0:glibc.malloc.trim_threshold=1099511627776"}
WARMING = {"cold": {}, "default": {}, "warm": WARM_MALLOC}
PR_SET_THP_DISABLE = 41


def small_pages_only() -> None:
    import ctypes

    if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_THP_DISABLE)")
    np.core.multiarray._set_madvise_hugepage(False)


def huge_pages() -> str:
    try:
        return Path("/sys/kernel/mm/transparent_hugepage/enabled").read_text().strip()
    except OSError:
        return "unknown"


def bench_rows(folder: Path) -> None:
    for warming, settings in WARMING.items():
        subprocess.run([sys.executable, __file__, "--rows", warming], env={**os.environ, **settings}, check=True)


def rows_in_this_process(warming: str) -> None:
    folder = data_folder()
    numpy_batch = numpy_program()
    if warming == "cold":
        small_pages_only()
    os.sched_setaffinity(0, {CORE})
    path = loans_file(folder, ROWS_LOANS)
    loans = pd.read_csv(path)
    amount, rate, months = arrays(loans)
    held: list[object] = []

    def fresh(work):
        held.clear()
        gc.collect()
        return timed(lambda: held.append(work()))

    rows = len(quorvandelite.schedule_frame(loans))
    same_rows = len(numpy_batch.schedule_frame_rows(amount, rate, months)[0])
    sides = {
        "schedule_frame": lambda: quorvandelite.schedule_frame(loans),
        "numpy schedule_rows": lambda: numpy_batch.schedule_rows(amount, rate, months),
        "numpy schedule_frame_rows": lambda: numpy_batch.schedule_frame_rows(amount, rate, months),
    }
    counts = {name: same_rows if name == "numpy schedule_frame_rows" else rows for name in sides}
    for work in sides.values():
        fresh(work)
    rates: dict[str, list[float]] = {name: [] for name in sides}
    for _ in range(REPEAT):
        for name, work in sides.items():
            rates[name].append(counts[name] / fresh(work))
    # The texts apart: their millions of objects, freed, leave the kernel
    # memory to compact before the next huge page, which would fall on
    # whichever side ran next.
    text_rates: list[float] = []
    vs_cli: list[float] = []
    fresh(lambda: quorvandelite.schedule_frame(loans, text=True))
    for _ in range(REPEAT):
        text = fresh(lambda: quorvandelite.schedule_frame(loans, text=True))
        held.clear()
        cli = command_time("batch", "--schedule", str(path))
        text_rates.append(rows / text)
        vs_cli.append(cli / text)
    rates["schedule_frame(text=True)"] = text_rates
    ours = rates["schedule_frame"]
    print(f"schedule_frame, {ROWS_LOANS} loans of 360 months ({rows} rows; numpy's same rows: {same_rows}), "
          f"core {CORE}, {REPEAT} repetitions, memory {warming} (huge pages: {huge_pages()}):")
    print("  rows/s, fastest / median run: " + ", ".join(
        f"{name} {millions(max(values))} / {millions(statistics.median(values))}" for name, values in rates.items()))
    for yardstick in ("numpy schedule_rows", "numpy schedule_frame_rows"):
        within = [mine / theirs for mine, theirs in zip(ours, rates[yardstick])]
        print(f"  schedule_frame / {yardstick}, min / median: {ratios(within, 1)}")
    print(f"  schedule_frame(text=True) / batch --schedule, min / median: {ratios(vs_cli, 0.8)}")
    if warming == "cold":
        count_off_rows(folder, numpy_batch)
    sys.stdout.flush()


def pin_threads(chosen) -> None:
    """Every thread of this process on the chosen cores (sched_setaffinity
    of 0 moves the calling thread alone)."""
    for thread in os.listdir("/proc/self/task"):
        os.sched_setaffinity(int(thread), set(chosen))


def bench_cluster(folder: Path) -> None:
    import dask.dataframe as dd
    from distributed import Client, LocalCluster, wait

    chosen = cores(os.environ.get("CORES"))
    apart = (cores(os.environ["CLIENT_CORES"]) if "CLIENT_CORES" in os.environ
             else [core for core in (chosen[0] - 2, chosen[0] - 1) if core >= 0])
    path = loans_file(folder, CLUSTER_LOANS)
    rows_path = loans_file(folder, ROWS_LOANS)
    loans = pd.read_csv(path)
    repeat = int(os.environ.get("REPEAT", 3))
    expected = {}
    times: dict[int, dict[str, list[float]]] = {}
    own = os.sched_getaffinity(0)
    for workers in (1, WORKERS):
        # The workers inherit the cores; the client waits on them too.
        os.sched_setaffinity(0, set(chosen))
        with LocalCluster(n_workers=workers, threads_per_worker=1, processes=True,
                          host="127.0.0.1", dashboard_address="127.0.0.1:0") as cluster, Client(cluster) as client:
            # The scheduler and the client (threads of this process) on
            # cores of their own, as on a cluster, where the scheduler has
            # its machine: only the workers run on the workers' cores.
            if apart:
                pin_threads(apart)
            spent: dict[str, list[float]] = {"totals": [], "totals, kept on the workers": [], "batch_files": [],
                                             "batch_files --schedule": []}
            for repetition in range(repeat):
                # The loans in the workers' memory under a name of this run's
                # own, so that no result of a run before stands in for one.
                frames = [client.persist(dd.from_pandas(loans, npartitions=4 * WORKERS,
                                                        name=f"loans-{workers}-{repetition}-{use}"))
                          for use in ("gathered", "kept")]
                wait(frames)
                # Spread evenly: the scheduler places a frame made on the
                # client unevenly (2 to 6 of the 32 partitions a worker,
                # seen), and the most loaded worker then sets the time.
                for frame in frames:
                    client.rebalance(frame)
                result: list[pd.DataFrame] = []
                spent["totals"].append(timed(lambda: result.append(qdask.totals(frames[0]).compute())))
                spent["totals, kept on the workers"].append(timed(lambda: wait(qdask.totals(frames[1]).persist())))
                del frames
                out = folder / "out.csv"
                spent["batch_files"].append(timed(lambda: qdask.batch_files(path, out, client=client)))
                if "batch" not in expected:
                    expected["batch"] = quorvandelite.batch(path).output
                if out.read_bytes() != expected["batch"]:
                    raise SystemExit("python-bench: batch_files's bytes differ from batch's")
                spent["batch_files --schedule"].append(
                    timed(lambda: qdask.batch_files(rows_path, out, schedule=True, client=client)))
                if "totals" not in expected:
                    expected["totals"] = quorvandelite.totals_frame(loans)
                pd.testing.assert_frame_equal(result[0], expected["totals"], check_exact=True)
            times[workers] = spent
        pin_threads(own)
    load = os.getloadavg()
    print(f"quorvandelite.dask, a LocalCluster of {WORKERS} single-threaded worker processes against one,"
          f" cores {chosen[0]}-{chosen[-1]} (the scheduler and the client: {apart or chosen}), {repeat} repetitions,"
          f" load {load[0]:.1f} / {load[1]:.1f}:")
    for name, loans_count, target in [("totals", CLUSTER_LOANS, 5), ("totals, kept on the workers", CLUSTER_LOANS, 5),
                                      ("batch_files", CLUSTER_LOANS, 4),
                                      ("batch_files --schedule", ROWS_LOANS, None)]:
        one, many = times[1][name], times[WORKERS][name]
        speedups = [a / b for a, b in zip(one, many)]
        print(f"  {name}, {loans_count} loans: one worker {min(one):.2f} s, {WORKERS} workers {min(many):.2f} s;"
              f" speed-up min / median {ratios(speedups, target)}")


# The peak resident size (KiB) of this process since it started (its own
# memory's high-water mark, which a child does not inherit, unlike ru_maxrss).
PEAK = "int(next(l for l in open('/proc/self/status') if l.startswith('VmHWM')).split()[1])"


def peak_of(code: str, *args: str) -> int:
    """The peak resident size (KiB) of a fresh Python running `code`."""
    script = "import sys, pathlib, quorvandelite\n" + code + f"\nprint({PEAK})"
    done = subprocess.run([sys.executable, "-c", script, *args], stdout=subprocess.PIPE, check=True)
    return int(done.stdout.split()[-1])


def bench_memory(folder: Path) -> None:
    base = peak_of("")
    print(f"Memory: peak resident size of a fresh Python (the module imported: {base} KiB)")
    print("  batch with output (to /dev/null):")
    for count in (10_000, 100_000, 1_000_000):
        path = loans_file(folder, count)
        figures = []
        for schedule in (False, True):
            if schedule and QUICK and count == 1_000_000:
                figures.append("-")
                continue
            peak = peak_of("quorvandelite.batch(pathlib.Path(sys.argv[1]), schedule=sys.argv[2] == '1',"
                           " output='/dev/null')", str(path), "1" if schedule else "0")
            figures.append(f"{peak} KiB")
        print(f"    {count:>9} loans: totals {figures[0]}, schedule {figures[1]}")
    print("  the frames (the peak over what was resident with the loans' frame read in, against the result's size):")
    for name, count in [("totals_frame", CLUSTER_LOANS), ("schedule_frame", ROWS_LOANS)]:
        code = (
            "import pandas as pd\n"
            "loans = pd.read_csv(sys.argv[1])\n"
            # The peak from here on: the high-water mark reset to what is resident now.
            "open('/proc/self/clear_refs', 'w').write('5')\n"
            f"before = {PEAK}\n"
            f"result = quorvandelite.{name}(loans)\n"
            "print(before, result.memory_usage(deep=True).sum() // 1024)"
        )
        script = "import sys, quorvandelite\n" + code + f"\nprint({PEAK})"
        out = subprocess.run([sys.executable, "-c", script, str(loans_file(folder, count))],
                             stdout=subprocess.PIPE, check=True).stdout.split()
        before, size, after = (int(x) for x in out)
        print(f"    {name}, {count} loans: peak grows by {(after - before) // 1024} MiB"
              f" for a result of {size // 1024} MiB")


def data_folder() -> Path:
    folder = Path(os.environ.get("BENCH_DATA", tempfile.gettempdir())) / "quorvandelite-python-bench"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def main() -> None:
    if sys.argv[1:2] == ["--rows"]:
        rows_in_this_process(sys.argv[2])
        return
    folder = data_folder()
    numpy_batch = numpy_program()
    print(f"Python {sys.version.split()[0]}, numpy {np.__version__}, pandas {pd.__version__}; "
          f"{os.cpu_count()} cores, load {os.getloadavg()[0]:.1f}")
    own = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {CORE})
    bench_totals(folder, numpy_batch)
    sys.stdout.flush()
    os.sched_setaffinity(0, own)
    bench_rows(folder)
    bench_cluster(folder)
    bench_memory(folder)


if __name__ == "__main__":
    main()
