"""Bad arguments raise TypeError or ValueError naming the argument; a
calculator's stop or refusal raises CalculatorError with its fields."""

from __future__ import annotations

import io
import math
import pickle
from typing import Any, Callable

import numpy as np
import pandas as pd
import pytest

import quorvandelite as q

LOANS = pd.DataFrame({"amount": [1000], "rate": [5], "months": [12]})

BAD_ARGUMENTS: list[tuple[str, Callable[[], Any], type[Exception], str]] = [
    ("amount of None", lambda: q.payment(None, 5, 12), TypeError, "amount"),  # type: ignore[arg-type]
    ("rate as a bool", lambda: q.payment(1000, True, 12), TypeError, "rate"),
    ("months as a list", lambda: q.payment(1000, 5, [12]), TypeError, "months"),  # type: ignore[arg-type]
    ("an infinite amount", lambda: q.payment(math.inf, 5, 12), ValueError, "amount"),
    ("a NaN rate", lambda: q.schedule(1000, math.nan, 12), ValueError, "rate"),
    ("a NUL in months", lambda: q.payment(1000, 5, "1\0"), ValueError, "months"),
    ("text after the amount", lambda: q.payment("10x", 5, 12), ValueError, 'amount is "10x"'),
    ("an empty rate", lambda: q.schedule(1000, "", 12), ValueError, "rate is empty"),
    ("a payment that is no number", lambda: q.schedule(1000, 5, 12, payment="lots"), ValueError, "payment"),
    ("a schedule flag of 1", lambda: q.batch("", schedule=1), TypeError, "schedule"),  # type: ignore[arg-type]
    ("an unknown format", lambda: q.batch("", format="xml"), ValueError, "format must be csv or jsonl"),
    ("a negative line offset", lambda: q.batch("", line_offset=-1), ValueError, "line_offset"),
    ("a line offset past 2^53-1", lambda: q.batch("", line_offset=2**53), ValueError, "line_offset"),
    ("a line offset as text", lambda: q.batch("", line_offset="3"), TypeError, "line_offset"),  # type: ignore[arg-type]
    ("both numbered forms", lambda: q.batch("", numbered=True, number_lines=True), ValueError, "numbered"),
    ("input of a number", lambda: q.batch(12), TypeError, "input"),  # type: ignore[arg-type]
    ("input from a text file", lambda: q.batch(io.StringIO("1,2,3\n")), TypeError, "input"),  # type: ignore[arg-type]
    ("output to a text file", lambda: q.batch("", output=io.StringIO()), TypeError, "output"),  # type: ignore[arg-type]
    ("a numbered line that is not", lambda: q.batch("1000,5,12\n", numbered=True), ValueError, "input"),
    ("loans that are no frame", lambda: q.totals_frame({"amount": [1]}), TypeError, "loans"),
    ("loans without months", lambda: q.totals_frame(LOANS.drop(columns="months")), ValueError, "months"),
    ("a column of bools", lambda: q.schedule_frame(LOANS.assign(rate=[True])), TypeError, "rate"),
    ("a column of dates", lambda: q.totals_frame(LOANS.assign(months=pd.to_datetime(["2020-01-01"]))), TypeError, "months"),
    ("a column of lists", lambda: q.totals_frame(LOANS.assign(amount=pd.Series([[1]], dtype=object))), TypeError, "amount"),
    ("text of 1", lambda: q.totals_frame(LOANS, text=1), TypeError, "text"),  # type: ignore[arg-type]
]


@pytest.mark.parametrize(
    "call, kind, named", [pytest.param(c, k, n, id=i) for i, c, k, n in BAD_ARGUMENTS]
)
def test_bad_arguments_name_the_argument(call: Callable[[], Any], kind: type[Exception], named: str) -> None:
    with pytest.raises(kind) as raised:
        call()
    assert named in str(raised.value)
    assert not isinstance(raised.value, q.CalculatorError)


def test_a_stop_carries_its_number_location_and_message() -> None:
    with pytest.raises(q.CalculatorError) as raised:
        q.payment(10000, 0, 12)
    error = raised.value
    assert str(error) == "Error 11  at pgm-ctr: 1628: the rate is 0, so the payment divides by zero"
    assert (error.error, error.location, error.month, error.text) == (11, 1628, 0, "Error 11  at pgm-ctr: 1628")
    assert error.refusal is None


def test_a_stop_in_the_table_carries_the_rows_before_it() -> None:
    with pytest.raises(q.CalculatorError) as raised:
        q.schedule(99999999, 25.6, 32767, payment=-1e300)
    error = raised.value
    assert error.error is not None and error.month is not None and error.month > 0
    assert error.rows is not None and len(error.rows) == error.month - 1
    assert error.payment is not None
    # Whole after crossing to another process, as a pool's or a cluster's does.
    again = pickle.loads(pickle.dumps(error))
    assert type(again) is q.CalculatorError and str(again) == str(error)
    names = ("error", "location", "month", "text", "reason", "refusal", "payment", "rows")
    assert [getattr(again, n) for n in names] == [getattr(error, n) for n in names]


@pytest.mark.parametrize("amount, refusal", [(0.4, "amountBelowOne"), (1e300, "amountTooLarge")])
def test_a_refusal_says_which(amount: float, refusal: str) -> None:
    with pytest.raises(q.CalculatorError) as raised:
        q.payment(amount, 5, 12)
    assert raised.value.refusal == refusal
    assert raised.value.error is None and raised.value.location is None


def test_frames_keep_every_row_and_say_why_one_has_no_figures() -> None:
    loans = pd.DataFrame(
        {"amount": ["1000", "1000", None, "0.4"], "rate": [5.0, 0.0, 5.0, 5.0], "months": [12, 12, 12, 12]},
        index=[10, 20, 30, 40],
    )
    totals = q.totals_frame(loans)
    assert list(totals.index) == [10, 20, 30, 40]
    assert totals["payment"].notna().tolist() == [True, False, False, False]
    assert totals["error"].tolist()[1] == 11 and pd.isna(totals["error"].tolist()[2])
    assert totals.loc[30, "message"] == "field 1 (amount) is empty"
    assert totals.loc[40, "message"] == q.batch("0.4,5,12\n").output.decode().splitlines()[1].split(",", 8)[8].strip('"')  # type: ignore[union-attr]
    assert set(q.schedule_frame(loans)["loan"]) == {10}
    assert np.isnan(totals.loc[20, "total_interest"])
