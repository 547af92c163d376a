"""What the module's tests share: the native program they hold the module
to, the odd loans, and random loans drawn the same way every run."""

from __future__ import annotations

import csv
import io
import os
import random
import subprocess
from pathlib import Path
from typing import Optional

import pytest

ROOT = Path(__file__).resolve().parents[2]
ODD_LOANS = ROOT / "tests" / "extended" / "odd-loans.csv"


def program() -> str:
    path = os.environ.get("QUORVANDELITE_PROGRAM", str(ROOT / "build" / "app" / "quorvandelite"))
    if not os.access(path, os.X_OK):
        pytest.fail(f"the native program {path} is not built (make python-test builds it)")
    return path


def run_program(*arguments: str, input: Optional[bytes] = None) -> subprocess.CompletedProcess[bytes]:
    return subprocess.run([program(), *arguments], input=input, capture_output=True, check=False)


def batch_of(input: bytes, *options: str) -> tuple[bytes, bytes]:
    """The native batch's output and standard error."""
    done = run_program("batch", *options, input=input)
    return done.stdout, done.stderr


def csv_records(output: bytes) -> list[dict[str, str]]:
    return list(csv.DictReader(io.StringIO(output.decode())))


def odd_loan_fields() -> list[list[str]]:
    """The odd loans' lines that are loans (3 or 4 fields), as their fields."""
    loans = []
    for line in ODD_LOANS.read_text().splitlines()[1:]:
        if not line or line.startswith("#"):
            continue
        fields = line.split(",")
        if len(fields) in (3, 4) and all(field.strip() == field and field for field in fields[:3]):
            loans.append(fields)
    return loans


def random_loans(count: int, seed: int) -> list[list[str]]:
    """Loans as people give them, and some beyond: amounts with cents,
    rates with decimals, any months, now and then an override."""
    draw = random.Random(seed)
    loans = []
    for _ in range(count):
        amount = f"{draw.choice([draw.randint(1, 10**6), draw.randint(1, 10**8 - 1)])}.{draw.randint(0, 99):02d}"
        rate = draw.choice([f"{draw.uniform(0, 25):.3f}", str(draw.randint(0, 30)), f"{draw.uniform(0, 1):.6f}"])
        roll = draw.random()
        months = str(draw.randint(1, 480) if roll < 0.85 else draw.randint(-5, 12) if roll < 0.95 else draw.randint(1, 32767))
        loan = [amount, rate, months]
        if draw.random() < 0.15:
            loan.append(f"{draw.uniform(-100, 20000):.4f}")
        loans.append(loan)
    return loans


def input_of(loans: list[list[str]]) -> bytes:
    return "".join(",".join(loan) + "\n" for loan in loans).encode()


@pytest.fixture(scope="session")
def odd_loans() -> list[list[str]]:
    return odd_loan_fields()


@pytest.fixture(scope="session")
def some_loans() -> list[list[str]]:
    return odd_loan_fields() + random_loans(300, seed=26)
