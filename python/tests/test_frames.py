"""totals_frame and schedule_frame against the batch's records: the texts
digit for digit, and the values, whose engine texts are those texts."""

from __future__ import annotations

import json
import math
import threading

import numpy as np
import pandas as pd
import pytest

import quorvandelite as q
from quorvandelite import _engine
from conftest import batch_of, csv_records, input_of, random_loans

FIGURES = ["payment", "last_payment", "total_payments", "total_interest"]
MONEY = ["balance", "interest", "interest_to_date"]


def frame_of(loans: list[list[str]]) -> pd.DataFrame:
    """The loans as texts, a payment column where some have one, indexed
    by labels of their own (not positions)."""
    return pd.DataFrame(
        {
            "amount": [loan[0] for loan in loans],
            "rate": [loan[1] for loan in loans],
            "months": [loan[2] for loan in loans],
            "payment": [loan[3] if len(loan) > 3 else None for loan in loans],
        },
        index=pd.Index([f"loan {n}" for n in range(len(loans))], name="id"),
    )


def test_totals_are_the_batch_records(some_loans: list[list[str]]) -> None:
    output, _ = batch_of(input_of(some_loans))
    records = csv_records(output)
    jsonl = [json.loads(line) for line in batch_of(input_of(some_loans), "--format", "jsonl")[0].splitlines()]
    loans = frame_of(some_loans)
    texts = q.totals_frame(loans, text=True)
    values = q.totals_frame(loans)
    assert list(texts.index) == list(loans.index) == list(values.index)
    for place, (label, record) in enumerate(zip(loans.index, records)):
        row, value = texts.loc[label], values.loc[label]
        for name in FIGURES:
            expected = record[name] or None
            assert row[name] == expected, (some_loans[place], name)
            if expected is None:
                assert np.isnan(value[name])
            else:
                # The figure as printed, to the nearest double.
                assert value[name] == float(expected), (some_loans[place], name)
        assert ("" if pd.isna(row["message"]) else row["message"]) == record["error"]
        assert ("" if pd.isna(value["message"]) else value["message"]) == record["error"]
        stop = jsonl[place].get("error", {})
        for name in ("error", "location"):
            assert (None if pd.isna(row[name]) else row[name]) == stop.get(name)
            assert (None if pd.isna(value[name]) else value[name]) == stop.get(name)
    assert values[FIGURES].dtypes.eq(np.float64).all()


def test_schedule_rows_are_the_batch_records(some_loans: list[list[str]]) -> None:
    loans = some_loans[:120]
    records = [r for r in csv_records(batch_of(input_of(loans), "--schedule")[0]) if r["month"]]
    frame = frame_of(loans)
    texts = q.schedule_frame(frame, text=True)
    values = q.schedule_frame(frame)
    assert len(texts) == len(values) == len(records)
    assert values["month"].dtype == np.int64 and texts["month"].dtype == np.int64
    labels = [frame.index[int(r["line"]) - 1] for r in records]
    assert list(texts["loan"]) == labels == list(values["loan"])
    assert [str(m) for m in values["month"]] == [r["month"] for r in records]
    for name in MONEY:
        assert list(texts[name]) == [r[name] for r in records], name
        assert values[name].dtype == np.float64
        # Every value's text through the money mask is the record's.
        assert [_engine.money_text(v) for v in values[name]] == [r[name] for r in records], name


def test_numbers_read_as_their_shortest_texts() -> None:
    """Columns of numbers give the figures of the loans written as Python
    writes those numbers; missing payments are no override."""
    draw = np.random.default_rng(7)
    count = 400
    loans = pd.DataFrame(
        {
            "amount": np.round(draw.uniform(1, 1e6, count), 2),
            "rate": np.round(draw.uniform(0, 20, count), 3),
            "months": draw.integers(1, 400, count),
            "payment": np.where(draw.random(count) < 0.2, np.round(draw.uniform(1, 9000, count), 2), np.nan),
        }
    )
    as_texts = pd.DataFrame(
        {
            "amount": [repr(float(v)) for v in loans["amount"]],
            "rate": [repr(float(v)) for v in loans["rate"]],
            "months": [str(v) for v in loans["months"]],
            "payment": [None if np.isnan(v) else repr(float(v)) for v in loans["payment"]],
        }
    )
    pd.testing.assert_frame_equal(q.totals_frame(loans, text=True), q.totals_frame(as_texts, text=True))
    pd.testing.assert_frame_equal(q.totals_frame(loans), q.totals_frame(as_texts))
    lines = [
        f"{a},{r},{m}" + ("" if np.isnan(p) else f",{p!r}")
        for a, r, m, p in zip(as_texts["amount"], as_texts["rate"], as_texts["months"], loans["payment"])
    ]
    records = csv_records(batch_of("\n".join(lines).encode() + b"\n")[0])
    assert list(q.totals_frame(loans, text=True)["total_interest"].fillna("")) == [r["total_interest"] for r in records]
    without = loans.drop(columns="payment")
    pd.testing.assert_frame_equal(
        q.schedule_frame(without), q.schedule_frame(as_texts.assign(payment=None)), check_dtype=True
    )


@pytest.mark.parametrize("text", [False, True])
def test_the_message_is_a_string_column(text: bool) -> None:
    """pandas' string type, NA where a loan has figures, whatever the rows."""
    loans = pd.DataFrame({"amount": [1000, 1000, "12x"], "rate": [5, 0, 5], "months": [12, 12, 12]})
    message = q.totals_frame(loans, text=text)["message"]
    assert message.dtype == pd.StringDtype()
    assert message.isna().tolist() == [True, False, False]
    assert message[0] is pd.NA
    assert message[1].startswith("Error 11  at pgm-ctr: 1628: ")
    assert message[2] == 'field 1 (amount) is "12x": only blanks may follow the number, not "x"'
    for few in (loans.iloc[:0], loans.iloc[:1]):
        assert q.totals_frame(few, text=text)["message"].dtype == pd.StringDtype()


def shortest_text(value: float) -> str:
    """A double as the frames write it before reading it: its shortest
    digits, fixed or with an exponent, whichever is shorter (fixed on a tie)."""
    if math.isinf(value):
        return "-inf" if value < 0 else "inf"
    fixed = np.format_float_positional(value, unique=True, trim="-")
    exponent = np.format_float_scientific(value, unique=True, trim="-", exp_digits=2)
    return fixed if len(fixed) <= len(exponent) else exponent


# Doubles at the edges of the number reader and of the whole numbers that
# are read without their text.
EDGE_DOUBLES = [
    0.0, -0.0, 1.0, -1.0, 0.5, -12.5, 0.1, 0.3, 0.1 + 0.2, 1 / 3, 2 / 3, 12.345, 123456.789,
    123456789.12345678, math.pi * 1e10, 0.005, 1e-4, 1e-5, 1e-300, 1e-306, 1e-307,
    2.2250738585072014e-308, 5e-324, -5e-324,
    2.0**52 - 0.5, 2.0**52 + 0.5, 2.0**53 - 1, 2.0**53, 2.0**53 + 2, -(2.0**53) + 1, -(2.0**53), -(2.0**53) - 2,
    1e15, 1e16, 1.5e16, 1e17, 1e22, 1e23, 1e300, 1e306, 1e307, 1.7976931348623157e308, -1.7976931348623157e308,
    99999999.99, 1e8, 1e8 - 0.5, 32767.0, 32767.5, 32768.0, -32768.5, 65535.0, 360.0, 1e5, 123e10,
    math.inf, -math.inf, math.nan,
]
EDGE_INTEGERS = [
    0, 1, -1, 360, 32767, 32768, -32768, 65535, 99999999, 100000000, 2**53 - 1, 2**53, 2**53 + 1,
    -(2**53) + 1, -(2**53), -(2**53) - 1, 10**17, 10**18 - 1, 10**18, 2**62, 2**63 - 1, -(2**63),
]
PLAIN_LOAN = {"amount": 10000.0, "rate": 6.0, "months": 12.0, "payment": math.nan}


@pytest.mark.parametrize("column", ["amount", "rate", "months", "payment"])
def test_numbers_at_the_edges_read_as_their_texts(column: str) -> None:
    """A column of doubles or integers gives what the same numbers written
    as texts give, value, stop and message alike, wherever the reader
    takes a number without writing its text (whole numbers, a value met
    before)."""
    for values, text_of in [
        # Twice over: the second time each double is one read before.
        (EDGE_DOUBLES * 2, shortest_text),
        (EDGE_INTEGERS, str),
    ]:
        numbers = pd.DataFrame({name: [PLAIN_LOAN[name]] * len(values) for name in PLAIN_LOAN})
        if isinstance(values[0], int):
            numbers[column] = np.array(values, dtype=np.int64)
        else:
            numbers[column] = np.array(values, dtype=np.float64)
        texts = pd.DataFrame(
            {name: [None if v != v else (str(v) if isinstance(v, int) else shortest_text(v)) for v in numbers[name]]
             for name in PLAIN_LOAN}
        )
        texts[column] = [None if v != v else text_of(v) for v in values]
        for text in (False, True):
            pd.testing.assert_frame_equal(
                q.totals_frame(numbers, text=text), q.totals_frame(texts, text=text), check_exact=True
            )


def test_frames_in_threads_are_each_the_one_threads() -> None:
    """The work runs without the interpreter's lock: threads at once give
    what one thread gives."""
    loans = frame_of(random_loans(600, seed=11))
    alone_totals = q.totals_frame(loans)
    alone_rows = q.schedule_frame(loans)
    alone_texts = q.schedule_frame(loans, text=True)
    results: list[tuple[pd.DataFrame, pd.DataFrame, pd.DataFrame]] = []

    def work() -> None:
        results.append((q.totals_frame(loans), q.schedule_frame(loans), q.schedule_frame(loans, text=True)))

    threads = [threading.Thread(target=work) for _ in range(4)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert len(results) == 4
    for totals, rows, texts in results:
        pd.testing.assert_frame_equal(totals, alone_totals)
        pd.testing.assert_frame_equal(rows, alone_rows)
        pd.testing.assert_frame_equal(texts, alone_texts)


def test_an_empty_frame_gives_empty_frames() -> None:
    loans = pd.DataFrame({"amount": [], "rate": [], "months": []})
    assert q.totals_frame(loans).empty
    assert list(q.schedule_frame(loans).columns) == ["loan", "month", *MONEY]


@pytest.mark.parametrize("text", [False, True])
def test_an_empty_frame_has_a_full_ones_column_types(text: bool) -> None:
    """The types are the columns', not the rows': no rows, rows that all
    have figures, and rows of which one stops give the same."""
    empty = pd.DataFrame({"amount": [], "rate": [], "months": []})
    figures = pd.DataFrame({"amount": [1000, 2000], "rate": [5, 6], "months": [12, 24]})
    a_stop = pd.DataFrame({"amount": [1000, 1000], "rate": [5, 0], "months": [12, 12]})
    assert q.totals_frame(empty, text=text)["error"].dtype == "Int64"
    for make in (q.totals_frame, q.schedule_frame):
        want = make(empty, text=text).dtypes
        for loans in (figures, a_stop):
            pd.testing.assert_series_equal(make(loans, text=text).dtypes, want)
