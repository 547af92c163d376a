"""The wheel as a user installs it: pip into a new virtual environment
(with the system's packages, for pandas), used from a plain script there,
then removed by pip uninstall."""

from __future__ import annotations

import os
import subprocess
import sys
from pathlib import Path

import pytest

from conftest import ODD_LOANS, batch_of

SCRIPT = """
import sys
import pandas as pd
import quorvandelite as q

assert "site-packages" in q.__file__, q.__file__
print(q.payment(250000, 6.5, 360))
frame = q.totals_frame(pd.DataFrame({"amount": [250000], "rate": [6.5], "months": [360]}), text=True)
print(frame.loc[0, "total_interest"])
sys.stdout.flush()
sys.stdout.buffer.write(q.batch(sys.stdin.buffer).output)
"""


def wheel() -> Path:
    build = Path(os.environ.get("QUORVANDELITE_PYTHON_BUILD", Path(__file__).parents[2] / "build-python"))
    wheels = sorted((build / "dist").glob("quorvandelite-*.whl"))
    if len(wheels) != 1:
        pytest.fail(f"one wheel expected in {build / 'dist'} (make python builds it), found {wheels}")
    return wheels[0]


def test_the_wheel_installs_works_and_uninstalls(tmp_path: Path) -> None:
    venv = tmp_path / "venv"
    subprocess.run([sys.executable, "-m", "venv", "--system-site-packages", str(venv)], check=True)
    python = str(venv / "bin" / "python3")
    # Nothing of the source tree or the build on the path: only what pip installed.
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "PYTHONHOME")}
    pip = [python, "-m", "pip", "--disable-pip-version-check", "--no-input"]
    subprocess.run([*pip, "install", "--no-index", str(wheel())], check=True, env=env,
                   capture_output=True)
    (tmp_path / "use.py").write_text(SCRIPT)
    source = ODD_LOANS.read_bytes()
    done = subprocess.run([python, "use.py"], cwd=tmp_path, env=env, input=source, capture_output=True, check=False)
    assert done.returncode == 0, done.stderr.decode()
    payment, interest, records = done.stdout.split(b"\n", 2)
    native = batch_of(b"250000,6.5,360\n")[0].decode().splitlines()
    record = dict(zip(native[0].split(","), native[1].split(",")))
    assert payment.decode() == record["payment"]
    assert interest.decode() == record["total_interest"]
    assert records == batch_of(source)[0]
    subprocess.run([*pip, "uninstall", "-y", "quorvandelite"], check=True, env=env, capture_output=True)
    gone = subprocess.run([python, "-c", "import quorvandelite"], cwd=tmp_path, env=env, capture_output=True)
    assert gone.returncode != 0 and b"No module named 'quorvandelite'" in gone.stderr
