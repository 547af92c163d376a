"""The stubs under mypy --strict: a user's script that calls the module
right passes, one that calls it wrong is told where."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import quorvandelite

RIGHT = """
import io
import pandas as pd  # type: ignore[import]  # Debian's pandas has no types
from dask.dataframe.core import DataFrame
from dask.dataframe.io.io import from_pandas
import quorvandelite as q
import quorvandelite.dask as qdask

text: str = q.payment(1000, 5.5, "12")
plan = q.schedule(1000, 5, 12, payment=90)
first: str = plan.rows[0].interest_to_date
total: str = plan.totals.total_interest
result = q.batch(b"1000,5,12\\n", schedule=True, format="jsonl", line_offset=3)
failed: int = result.failed_lines
q.batch(io.BytesIO(b""), output=io.BytesIO())
frame = q.totals_frame(pd.DataFrame({"amount": [1], "rate": [2], "months": [3]}), text=True)
try:
    q.payment(1000, 0, 12)
except q.CalculatorError as error:
    number: int | None = error.error
    where: int | None = error.location
loans = from_pandas(pd.DataFrame({"amount": [1], "rate": [2], "months": [3]}), npartitions=1)
lazy: DataFrame = qdask.totals(loans, text=True)
rows: DataFrame = qdask.schedules(loans)
failed_lines: int = qdask.batch_files(["in.csv"], ["out.csv"], schedule=True, format="jsonl", piece_size=4096)
"""

WRONG_PRELUDE = """from dask.dataframe.core import DataFrame
import quorvandelite as q
import quorvandelite.dask as qdask
def loans() -> DataFrame: ...
"""

WRONG = {
    "q.payment(1000, 5)": "Missing positional argument",
    "q.batch('', format=3)": "incompatible type",
    "x: int = q.payment(1, 2, 3)": "Incompatible types in assignment",
    "q.schedule(1, 2, 3).rows[0].principal": "has no attribute",
    "qdask.totals(1)": "incompatible type",
    "qdask.schedules(loans(), texts=True)": "Unexpected keyword argument",
    "qdask.batch_files('in.csv', 'out.csv', piece_size='1')": "incompatible type",
}


def mypy(tmp_path: Path, source: str) -> subprocess.CompletedProcess[str]:
    script = tmp_path / "script.py"
    script.write_text(source)
    package = Path(quorvandelite.__file__).parent.parent
    return subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"), str(script)],
        cwd=tmp_path,
        env={**os.environ, "MYPYPATH": str(package)},
        capture_output=True,
        text=True,
        check=False,
    )


def test_a_right_script_passes(tmp_path: Path) -> None:
    done = mypy(tmp_path, RIGHT)
    assert done.returncode == 0, done.stdout


def test_wrong_calls_are_caught(tmp_path: Path) -> None:
    source = WRONG_PRELUDE + "".join(line + "\n" for line in WRONG)
    done = mypy(tmp_path, source)
    assert done.returncode == 1
    for line, (_, said) in enumerate(WRONG.items(), start=WRONG_PRELUDE.count("\n") + 1):
        assert any(f"script.py:{line}:" in out and said in out for out in done.stdout.splitlines()), (said, done.stdout)


def test_the_package_passes_strict(tmp_path: Path) -> None:
    """The stubs and the Dask module's own hints, as mypy --strict reads
    them for every user."""
    package = Path(quorvandelite.__file__).parent.parent
    done = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir", str(tmp_path / "cache"), "-p", "quorvandelite"],
        cwd=tmp_path,
        env={**os.environ, "MYPYPATH": str(package)},
        capture_output=True,
        text=True,
        check=False,
    )
    assert done.returncode == 0, done.stdout + done.stderr


# The stubs against the module as it runs (mypy's stubtest): every name,
# argument and default of the stubs is the module's. The Dask module has
# its types in its source (no stub to hold to it; mypy checks them with the
# stubs'); pandas has none of its own here.
STUBTEST_CONFIG = """
[mypy]
strict = True
[mypy-pandas.*]
ignore_missing_imports = True
"""


def test_the_stubs_are_the_modules(tmp_path: Path) -> None:
    config = tmp_path / "mypy.ini"
    config.write_text(STUBTEST_CONFIG)
    allowlist = tmp_path / "allowlist"
    allowlist.write_text("quorvandelite.dask.*\n")
    package = Path(quorvandelite.__file__).parent.parent
    done = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", "--mypy-config-file", str(config), "--allowlist", str(allowlist),
         "quorvandelite"],
        cwd=tmp_path,
        env={**os.environ, "PYTHONPATH": str(package), "MYPY_CACHE_DIR": str(tmp_path / "cache")},
        capture_output=True,
        text=True,
        check=False,
    )
    assert done.returncode == 0, done.stdout + done.stderr
