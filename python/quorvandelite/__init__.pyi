# The module's types, for mypy and editors (the package ships py.typed).
import os
from typing import Any, BinaryIO, NamedTuple, Optional, Union

# pandas ships no types of its own: a frame is a pandas.DataFrame, which is
# Any to a checker without pandas-stubs.
import pandas  # type: ignore[import]

Number = Union[str, int, float]
BatchInput = Union[str, bytes, bytearray, memoryview, os.PathLike[str], BinaryIO]
BatchOutput = Union[str, os.PathLike[str], BinaryIO]

class CalculatorError(Exception):
    message: str
    error: Optional[int]
    location: Optional[int]
    month: Optional[int]
    text: Optional[str]
    reason: Optional[str]
    refusal: Optional[str]
    payment: Optional[str]
    rows: Optional[list[ScheduleRow]]
    def __init__(self, problem: dict[str, Any]) -> None: ...

class ScheduleRow(NamedTuple):
    month: str
    balance: str
    interest: str
    interest_to_date: str

class Totals(NamedTuple):
    last_payment: str
    total_payments: str
    monthly_payment: str
    total_interest: str

class Schedule(NamedTuple):
    payment: str
    rows: list[ScheduleRow]
    totals: Totals

class BatchResult(NamedTuple):
    output: Optional[bytes]
    failed_lines: int

def payment(amount: Number, rate: Number, months: Number) -> str: ...
def schedule(amount: Number, rate: Number, months: Number, payment: Optional[Number] = ...) -> Schedule: ...
def batch(
    input: BatchInput,
    *,
    schedule: bool = ...,
    format: str = ...,
    line_offset: int = ...,
    numbered: bool = ...,
    number_lines: bool = ...,
    output: Optional[BatchOutput] = ...,
) -> BatchResult: ...
def totals_frame(loans: pandas.DataFrame, *, text: bool = ...) -> pandas.DataFrame: ...
def schedule_frame(loans: pandas.DataFrame, *, text: bool = ...) -> pandas.DataFrame: ...
