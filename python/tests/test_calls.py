"""payment, schedule and batch against the native program's output."""

from __future__ import annotations

import io
import json

import pytest

import quorvandelite as q
from conftest import ODD_LOANS, batch_of, csv_records, input_of, random_loans, run_program


def native_message(stderr: bytes) -> str:
    """The message the program reports (after its "quorvandelite: ")."""
    return stderr.decode().splitlines()[0].removeprefix("quorvandelite: ")


def argument_message(stderr: bytes) -> str:
    """A usage error's message with the argument named as Python names it."""
    name, rest = native_message(stderr).split(" ", 1)
    return f"{name.lower().removeprefix('--')} {rest}"


def test_payment_is_the_programs(some_loans: list[list[str]]) -> None:
    for amount, rate, months, *_ in some_loans:
        done = run_program("payment", amount, rate, months)
        if done.returncode == 0:
            assert q.payment(amount, rate, months) == done.stdout.decode().rstrip("\n"), (amount, rate, months)
        elif done.returncode == 2:
            with pytest.raises(ValueError) as refused:
                q.payment(amount, rate, months)
            assert str(refused.value) == argument_message(done.stderr)
        else:
            with pytest.raises(q.CalculatorError) as raised:
                q.payment(amount, rate, months)
            assert str(raised.value) == native_message(done.stderr)


def test_schedule_is_the_programs(some_loans: list[list[str]]) -> None:
    # The totals as the batch's record has them, by the records' names.
    records = {
        int(record["line"]): record for record in csv_records(batch_of(input_of(some_loans))[0])
    }
    for line, loan in enumerate(some_loans, start=1):
        amount, rate, months, *override = loan
        options = ["--payment", override[0]] if override else []
        done = run_program("schedule", amount, rate, months, *options, "--format", "csv")
        rows = [tuple(row.split(",")) for row in done.stdout.decode().splitlines()[1:]]
        record = records[line]
        if done.returncode == 2:
            with pytest.raises(ValueError) as refused:
                q.schedule(amount, rate, months, payment=override[0] if override else None)
            assert str(refused.value) == argument_message(done.stderr)
            assert record["error"].endswith(str(refused.value).split(" ", 1)[1])
        elif done.returncode == 0:
            got = q.schedule(amount, rate, months, payment=override[0] if override else None)
            assert [tuple(row) for row in got.rows] == rows, loan
            assert got.payment == record["payment"]
            assert got.totals.monthly_payment == record["payment"]
            for name in ("last_payment", "total_payments", "total_interest"):
                assert getattr(got.totals, name) == record[name], (loan, name)
        else:
            with pytest.raises(q.CalculatorError) as raised:
                q.schedule(amount, rate, months, payment=override[0] if override else None)
            error = raised.value
            assert str(error) == native_message(done.stderr) == record["error"], loan
            # A stop in the table: the rows before it, as the program writes them.
            if error.rows is not None:
                assert [tuple(row) for row in error.rows] == rows
                assert error.payment == record["payment"]


FORMS = [
    pytest.param([], {}, id="csv"),
    pytest.param(["--schedule"], {"schedule": True}, id="csv-schedule"),
    pytest.param(["--format", "jsonl"], {"format": "jsonl"}, id="jsonl"),
    pytest.param(["--format", "jsonl", "--schedule"], {"format": "jsonl", "schedule": True}, id="jsonl-schedule"),
]


@pytest.mark.parametrize("options, keywords", FORMS)
def test_batch_gives_the_programs_bytes(options: list[str], keywords: dict[str, object]) -> None:
    for input in (ODD_LOANS.read_bytes(), input_of(random_loans(400, seed=2026))):
        expected, stderr = batch_of(input, *options)
        result = q.batch(input, **keywords)  # type: ignore[arg-type]
        assert result.output == expected
        failed = stderr.decode().split(" line")[0].removeprefix("quorvandelite: ")
        assert result.failed_lines == (int(failed) if failed else 0)


def test_batch_reads_and_writes_every_kind_of_file(tmp_path: pytest.TempPathFactory) -> None:
    source = ODD_LOANS.read_bytes()
    expected, _ = batch_of(source, "--schedule")
    path = tmp_path / "loans.csv"  # type: ignore[operator]
    path.write_bytes(source)
    target = tmp_path / "records.csv"  # type: ignore[operator]
    inputs = {"text": source.decode(), "bytes": source, "memoryview": memoryview(source), "path": path}
    for name, input in inputs.items():
        assert q.batch(input, schedule=True).output == expected, name
    with open(path, "rb") as file:
        assert q.batch(file, schedule=True).output == expected
    result = q.batch(path, schedule=True, output=target)
    assert result.output is None and result.failed_lines > 0
    assert target.read_bytes() == expected
    sink = io.BytesIO()
    q.batch(io.BytesIO(source), schedule=True, output=sink)
    assert sink.getvalue() == expected


def test_pieces_numbered_as_the_single_run() -> None:
    """A file cut into pieces, each run on its own, gives the single run's
    bytes: with line_offset for pieces of whole lines after a known count,
    and through number_lines and numbered wherever the cut falls."""
    source = ODD_LOANS.read_bytes()
    for options, keywords in (([], {}), (["--format", "jsonl", "--schedule"], {"format": "jsonl", "schedule": True})):
        whole, _ = batch_of(source, *options)
        lines = source.splitlines(keepends=True)
        cut = 30
        head = q.batch(b"".join(lines[:cut]), **keywords).output  # type: ignore[arg-type]
        tail = q.batch(b"".join(lines[cut:]), line_offset=cut, **keywords).output  # type: ignore[arg-type]
        assert head is not None and tail is not None
        assert head + tail == whole
        numbered = q.batch(source, number_lines=True).output
        assert numbered == batch_of(source, "--number-lines")[0]
        assert numbered is not None
        numbered_lines = numbered.splitlines(keepends=True)
        pieces = [numbered_lines[:1], numbered_lines[1:17], numbered_lines[17:]]
        out = b"".join(q.batch(b"".join(piece), numbered=True, **keywords).output or b"" for piece in pieces)  # type: ignore[arg-type]
        assert out == whole


def test_numbered_lines_at_the_line_limit_read_as_the_program_reads_them() -> None:
    """A loan's line of the longest length taken, numbered by number_lines
    (its number and a tab before it), is still taken by numbered, as the
    program takes it; one character more is too long either way."""
    padded = b"1000,5,12," + b" " * 16  # fields the reader trims
    longest = padded + b"1" * (4096 - len(padded) - len(b",100")) + b",100"
    assert len(longest) == 4096
    for line in (longest, longest + b"0"):
        source = b"amount,rate,months,payment\n1000,5,12\n" + line + b"\n250,3,6\n"
        numbered = q.batch(source, number_lines=True).output
        assert numbered is not None
        assert numbered == batch_of(source, "--number-lines")[0]
        for options, keywords in (([], {}), (["--format", "jsonl", "--schedule"], {"format": "jsonl", "schedule": True})):
            expected, stderr = batch_of(numbered, "--numbered", *options)
            assert stderr == batch_of(source, *options)[1], stderr
            assert q.batch(numbered, numbered=True, **keywords).output == expected  # type: ignore[arg-type]
            assert expected == batch_of(source, *options)[0]


def test_batch_streams_a_schedule_larger_than_its_pieces(tmp_path: pytest.TempPathFactory) -> None:
    """Output of many times the piece handed on at once (a megabyte) comes
    out whole and in order."""
    source = b"1000,18,32767\n5000,0.5,32767,1\n99999999,0.01,32767\n" * 4
    expected, _ = batch_of(source, "--schedule", "--format", "jsonl")
    assert len(expected) > 6 << 20
    target = tmp_path / "out.jsonl"  # type: ignore[operator]
    q.batch(source, schedule=True, format="jsonl", output=target)
    assert target.read_bytes() == expected
    assert json.loads(expected.splitlines()[-1])["line"] == 12


class PieceRecorder(io.BytesIO):
    """A binary file that notes the size of every write."""

    def __init__(self) -> None:
        super().__init__()
        self.pieces: list[int] = []

    def write(self, piece: bytes) -> int:  # type: ignore[override]
        self.pieces.append(len(piece))
        return super().write(piece)


@pytest.mark.parametrize("schedule", [False, True], ids=["totals", "schedule"])
def test_batch_hands_its_output_on_in_pieces(schedule: bool) -> None:
    """With output, the records go out a piece at a time as the input is
    read, whatever size the input comes in: memory holds a piece, not the
    output."""
    source = input_of(random_loans(120000 if not schedule else 1000, seed=5))
    expected, _ = batch_of(source, *(["--schedule"] if schedule else []))
    assert len(expected) > 6 << 20
    for input in (source, io.BytesIO(source)):
        sink = PieceRecorder()
        q.batch(input, schedule=schedule, output=sink)
        assert sink.getvalue() == expected
        assert len(sink.pieces) >= len(expected) >> 21
        # A piece is a megabyte and the rest of the loan it ends in (a
        # schedule's rows at most 32767 lines of records).
        assert max(sink.pieces) < 4 << 20
