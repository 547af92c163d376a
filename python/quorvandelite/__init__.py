"""The loan calculator's exact figures in Python.

Every figure is the engine's (the C++ extension ``quorvandelite._engine``,
built from the same sources as the command line): ``payment``, ``schedule``
and ``batch`` give the very texts and bytes that ``quorvandelite payment``,
``schedule --format csv`` and ``batch`` print; ``totals_frame`` and
``schedule_frame`` give a pandas frame of many loans at once, as the
engine's values or, with ``text=True``, as those texts.
"""

from __future__ import annotations

import io
import math
import numbers
import os
from typing import Any, BinaryIO, Callable, NamedTuple, Optional, Union

from . import _engine

__all__ = [
    "CalculatorError",
    "BatchResult",
    "Schedule",
    "ScheduleRow",
    "Totals",
    "payment",
    "schedule",
    "batch",
    "totals_frame",
    "schedule_frame",
]

Number = Union[str, int, float]


class CalculatorError(Exception):
    """The calculator stopped (an error stop of the screens) or refused the loan.

    ``str(error)`` is the command line's message ("Error 11  at pgm-ctr:
    1628: ..."). For an error stop, ``error`` and ``location`` are its
    number and location, ``text`` the screen's text of it and ``month`` the
    schedule's month (0 before the schedule); for a refusal they are None
    and ``refusal`` says which ("amountBelowOne", "amountTooLarge"). A stop
    in the middle of a schedule carries the payment and the rows before it.
    """

    def __init__(self, problem: dict[str, Any]) -> None:
        super().__init__(problem["message"])
        self._problem = dict(problem)
        self.message: str = problem["message"]
        self.error: Optional[int] = problem.get("error")
        self.location: Optional[int] = problem.get("location")
        self.month: Optional[int] = problem.get("month", 0 if "error" in problem else None)
        self.text: Optional[str] = problem.get("text")
        self.reason: Optional[str] = problem.get("reason")
        self.refusal: Optional[str] = problem.get("refusal")
        self.payment: Optional[str] = None
        self.rows: Optional[list[ScheduleRow]] = None

    def __reduce__(self) -> tuple[Any, ...]:
        # Made again from its problem, with the rows before a stop: an
        # error that crosses processes (a pool's, a cluster's) arrives whole.
        return (_remade_error, (self._problem, self.payment, self.rows))


def _remade_error(problem: dict[str, Any], payment: Optional[str], rows: Optional[list[ScheduleRow]]) -> CalculatorError:
    error = CalculatorError(problem)
    error.payment = payment
    error.rows = rows
    return error


class ScheduleRow(NamedTuple):
    """A month of the schedule, each figure as the CSV form prints it."""

    month: str
    balance: str
    interest: str
    interest_to_date: str


class Totals(NamedTuple):
    """The totals report, each figure as the CSV form prints it."""

    last_payment: str
    total_payments: str
    monthly_payment: str
    total_interest: str


class Schedule(NamedTuple):
    payment: str
    rows: list[ScheduleRow]
    totals: Totals


class BatchResult(NamedTuple):
    """What ``batch`` wrote: its bytes (None when they went to ``output``)
    and the number of lines whose records tell of a failure."""

    output: Optional[bytes]
    failed_lines: int


def _argument_text(value: object, name: str) -> str:
    """An argument as the text the number reader reads: a text as given, a
    number as its shortest decimal text."""
    if isinstance(value, str):
        text = value
    elif isinstance(value, bool):
        raise TypeError(f"{name} must be a str, an int or a float, not bool")
    elif isinstance(value, numbers.Integral):
        text = str(int(value))
    elif isinstance(value, numbers.Real):
        number = float(value)
        if not math.isfinite(number):
            raise ValueError(f"{name} must be a finite number, not {number!r}")
        text = repr(number)
    else:
        raise TypeError(f"{name} must be a str, an int or a float, not {type(value).__name__}")
    if "\0" in text:
        raise ValueError(f"{name} holds a NUL character")
    return text


def _raise_problem(answer: dict[str, Any]) -> None:
    problem = answer.get("problem")
    if problem is None:
        return
    if "argument" in problem:
        raise ValueError(problem["message"])
    error = CalculatorError(problem)
    if "rows" in answer:
        error.payment = answer.get("payment")
        error.rows = [ScheduleRow(**row) for row in answer["rows"]]
    raise error


def payment(amount: Number, rate: Number, months: Number) -> str:
    """The monthly payment as ``quorvandelite payment`` prints it."""
    answer = _engine.payment(
        _argument_text(amount, "amount"), _argument_text(rate, "rate"), _argument_text(months, "months")
    )
    _raise_problem(answer)
    return str(answer["payment"])


def schedule(amount: Number, rate: Number, months: Number, payment: Optional[Number] = None) -> Schedule:
    """The payment, the schedule's rows and the totals report, each figure
    as ``quorvandelite schedule --format csv`` prints it. ``payment``
    replaces the payment, as ``--payment`` does."""
    answer = _engine.schedule(
        _argument_text(amount, "amount"),
        _argument_text(rate, "rate"),
        _argument_text(months, "months"),
        None if payment is None else _argument_text(payment, "payment"),
    )
    _raise_problem(answer)
    return Schedule(
        payment=answer["payment"],
        rows=[ScheduleRow(**row) for row in answer["rows"]],
        totals=Totals(**answer["totals"]),
    )


# How much of a file a batch reads at once.
_INPUT_PIECE = 1 << 20

BatchInput = Union[str, bytes, bytearray, memoryview, "os.PathLike[str]", BinaryIO]
BatchOutput = Union[str, "os.PathLike[str]", BinaryIO]


def _check_flag(value: object, name: str) -> bool:
    if not isinstance(value, bool):
        raise TypeError(f"{name} must be a bool, not {type(value).__name__}")
    return value


def _binary_reader(input: object) -> Optional[Callable[[int], bytes]]:
    read = getattr(input, "read", None)
    if read is None:
        return None
    if isinstance(input, io.TextIOBase):
        raise TypeError("input must be opened in binary mode ('rb'), not as text")
    return read  # type: ignore[no-any-return]


def batch(
    input: BatchInput,
    *,
    schedule: bool = False,
    format: str = "csv",
    line_offset: int = 0,
    numbered: bool = False,
    number_lines: bool = False,
    output: Optional[BatchOutput] = None,
) -> BatchResult:
    """The very bytes that ``quorvandelite batch`` writes for ``input``, and
    the number of failed lines.

    ``input``: the input's text (str, or bytes), a path (``os.PathLike``;
    a str is always the text itself) or a file opened for binary reading.
    ``schedule``, ``format`` ("csv" or "jsonl"), ``line_offset``,
    ``numbered`` and ``number_lines`` are the command's ``--schedule``,
    ``--format``, ``--line-offset``, ``--numbered`` and ``--number-lines``.
    With ``output`` (a path, or a file opened for binary writing) the
    records are written there as they come, with memory flat whatever the
    input's size, and the result's ``output`` is None.
    """
    _check_flag(schedule, "schedule")
    _check_flag(numbered, "numbered")
    _check_flag(number_lines, "number_lines")
    if numbered and number_lines:
        raise ValueError("numbered and number_lines cannot both be given")
    if not isinstance(format, str):
        raise TypeError(f"format must be a str, not {type(format).__name__}")
    if isinstance(line_offset, bool) or not isinstance(line_offset, numbers.Integral):
        raise TypeError(f"line_offset must be an int, not {type(line_offset).__name__}")
    if not 0 <= int(line_offset) <= _engine.MAX_LINE_OFFSET:
        raise ValueError(f"line_offset must be a whole number from 0 to {_engine.MAX_LINE_OFFSET}")
    run = _engine.Batch(
        schedule=schedule, format=format, line_offset=int(line_offset), numbered=numbered, number_lines=number_lines
    )

    pieces: list[bytes] = []
    close_output: Optional[BinaryIO] = None
    if output is None:
        write: Callable[[bytes], object] = pieces.append
    elif isinstance(output, (str, os.PathLike)):
        close_output = open(output, "wb")
        write = close_output.write
    elif hasattr(output, "write") and not isinstance(output, io.TextIOBase):
        write = output.write
    else:
        raise TypeError("output must be a path or a file opened for binary writing")

    try:
        if isinstance(input, str):
            run.feed(input.encode("utf-8"), write)
        elif isinstance(input, (bytes, bytearray, memoryview)):
            run.feed(input, write)
        elif isinstance(input, os.PathLike):
            with open(input, "rb") as file:
                for piece in iter(lambda: file.read(_INPUT_PIECE), b""):
                    run.feed(piece, write)
        else:
            read = _binary_reader(input)
            if read is None:
                raise TypeError(
                    f"input must be a str, bytes, a path or a binary file, not {type(input).__name__}"
                )
            for piece in iter(lambda: read(_INPUT_PIECE), b""):
                run.feed(piece, write)
        failed_lines = run.end(write)
    finally:
        if close_output is not None:
            close_output.close()
    return BatchResult(b"".join(pieces) if output is None else None, failed_lines)


def _loan_columns(loans: Any) -> tuple[dict[str, Any], int, Any]:
    """The loans' columns as the engine takes them: float64 or int64 arrays,
    or texts; and their number and index."""
    import numpy as np
    import pandas as pd

    if not isinstance(loans, pd.DataFrame):
        raise TypeError(f"loans must be a pandas DataFrame, not {type(loans).__name__}")
    columns: dict[str, Any] = {}
    for name in _engine.LOAN_FIELDS:
        if name not in loans.columns:
            if name == "payment":
                continue
            raise ValueError(f"loans has no column {name!r} (it needs amount, rate and months)")
        column = loans[name]
        if isinstance(column, pd.DataFrame):
            raise ValueError(f"loans has more than one column {name!r}")
        dtype = column.dtype
        if pd.api.types.is_bool_dtype(dtype):
            raise TypeError(f"column {name!r} must hold numbers or texts, not bools")
        if pd.api.types.is_integer_dtype(dtype) and not isinstance(dtype, pd.api.extensions.ExtensionDtype):
            columns[name] = np.ascontiguousarray(column.to_numpy(), dtype=np.int64)
        elif pd.api.types.is_float_dtype(dtype) and not isinstance(dtype, pd.api.extensions.ExtensionDtype):
            columns[name] = np.ascontiguousarray(column.to_numpy(), dtype=np.float64)
        elif pd.api.types.is_numeric_dtype(dtype):
            # A nullable column: its missing values as NaN.
            columns[name] = np.ascontiguousarray(column.to_numpy(dtype=np.float64, na_value=np.nan))
        elif pd.api.types.is_object_dtype(dtype) or pd.api.types.is_string_dtype(dtype):
            columns[name] = column.to_numpy(dtype=object)
        else:
            raise TypeError(f"column {name!r} must hold numbers or texts, not {dtype}")
    return columns, len(loans), loans.index


def _frame(data: dict[str, Any], index: Any) -> Any:
    import pandas as pd

    columns: dict[str, Any] = {}
    for name, values in data.items():
        if isinstance(values, tuple):
            integers, mask = values
            columns[name] = pd.arrays.IntegerArray(integers, mask)
        else:
            columns[name] = values
    return pd.DataFrame(columns, index=index, copy=False)


def _check_text(text: object) -> bool:
    return _check_flag(text, "text")


def totals_frame(loans: Any, *, text: bool = False) -> Any:
    """One row a loan, indexed like ``loans`` (columns ``amount``, ``rate``,
    ``months`` and an optional ``payment``, as numbers or texts): the
    payment and the totals as the engine's values (float64), or with
    ``text=True`` as the texts that ``batch`` prints; for a loan without
    figures, ``error`` and ``location`` of an error stop and the batch's
    ``message`` (a column of pandas' "string" type, NA for a loan with
    figures), its figures missing."""
    check = _check_text(text)
    columns, count, index = _loan_columns(loans)
    import pandas as pd

    data = _engine.totals_frame(columns, count, check, pd.NA)
    # pandas' own type for texts, NA where a loan has figures: frames of it
    # join at once, where pandas 1.5 looks at every None of an object
    # column to join it (a Dask frame's compute joins its partitions).
    message = _engine.MESSAGE_COLUMN
    data[message] = pd.array(data[message], dtype="string")
    return _frame(data, index)


def schedule_frame(loans: Any, *, text: bool = False) -> Any:
    """One row a month of every loan of ``loans``: the loan's index label
    (column ``loan``), ``month``, and ``balance``, ``interest`` and
    ``interest_to_date`` as the engine's values (float64), or with
    ``text=True`` as the texts that ``batch --schedule`` prints. A loan
    without figures has no rows; one that stops in its schedule has the
    rows before the stop."""
    check = _check_text(text)
    columns, count, index = _loan_columns(loans)
    import pandas as pd

    data = _engine.schedule_frame(columns, count, check, pd.NA)
    place = _engine.LOAN_PLACE_COLUMN
    # A default index's labels are the places themselves: no copy of them.
    if not (isinstance(index, pd.RangeIndex) and index.start == 0 and index.step == 1):
        data[place] = index.take(data[place]).to_numpy()
    return _frame(data, None)
