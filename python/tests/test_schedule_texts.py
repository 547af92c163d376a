"""schedule_frame(text=True), whose texts are made a chunk of rows at a
time straight into the frame's arrays: the batch's records whether the
arrays are sized from the loans' months (numbers) or grow as the rows come
(texts), over many chunks, loans that end early and loans without rows
(threads at once: test_frames.py)."""

from __future__ import annotations

import numpy as np
import pandas as pd

import quorvandelite as q
from conftest import batch_of, csv_records, input_of, random_loans

MONEY = ["balance", "interest", "interest_to_date"]


def as_numbers(loans: list[list[str]]) -> pd.DataFrame:
    return pd.DataFrame(
        {
            "amount": [float(loan[0]) for loan in loans],
            "rate": [float(loan[1]) for loan in loans],
            "months": np.array([int(loan[2]) for loan in loans], dtype=np.int64),
            "payment": [float(loan[3]) if len(loan) > 3 else np.nan for loan in loans],
        }
    )


def as_texts(loans: list[list[str]]) -> pd.DataFrame:
    return pd.DataFrame(
        {
            "amount": [loan[0] for loan in loans],
            "rate": [loan[1] for loan in loans],
            "months": [loan[2] for loan in loans],
            "payment": [loan[3] if len(loan) > 3 else None for loan in loans],
        }
    )


def test_sized_and_growing_columns_are_the_batch_records() -> None:
    # Some 40,000 rows: many chunks, some of them ending inside a loan.
    loans = random_loans(160, seed=261)
    records = [r for r in csv_records(batch_of(input_of(loans), "--schedule")[0]) if r["month"]]
    # Loans that stop or pay off early, and loans without rows (months
    # below one): fewer rows than the months promise.
    assert len(records) < sum(max(int(loan[2]), 0) for loan in loans)
    sized = q.schedule_frame(as_numbers(loans), text=True)
    grown = q.schedule_frame(as_texts(loans), text=True)
    pd.testing.assert_frame_equal(sized, grown)
    assert list(sized.columns) == ["loan", "month", *MONEY]
    assert sized["loan"].dtype == np.int64 and sized["month"].dtype == np.int64
    assert list(sized["loan"] + 1) == [int(r["line"]) for r in records]
    assert [str(m) for m in sized["month"]] == [r["month"] for r in records]
    for name in MONEY:
        assert sized[name].dtype == object
        assert list(sized[name]) == [r[name] for r in records], name
