"""The engine's figures on a Dask cluster.

`totals` and `schedules` are the frame functions over every partition of a
`dask.dataframe`, lazy like any Dask frame. `batch_files` is the command
line's `batch` over CSV files on the cluster's workers: each file is cut into
pieces of whole lines, each piece is worked out with its first line's number,
and the pieces' outputs are joined in order, so that the output holds the
very bytes of one `quorvandelite batch` run over the same file.

The workers read the inputs and write the pieces' outputs by path: on a
cluster of several machines the files must be on a file system they all
share with the client.
"""

from __future__ import annotations

import glob
import os
import shutil
import uuid
from collections.abc import Callable, Sequence
from typing import Any, BinaryIO, NamedTuple, Union

from dask.base import compute
from dask.dataframe.core import DataFrame
from dask.delayed import delayed

import quorvandelite

__all__ = [
    "MAX_PIECE_SIZE",
    "MIN_PIECE_SIZE",
    "PIECES_PER_THREAD",
    "PathLike",
    "Piece",
    "batch_files",
    "plan_pieces",
    "run_piece",
    "schedules",
    "totals",
]

PathLike = Union[str, "os.PathLike[str]"]

# The largest piece a worker reads and works out at once: a piece is read
# whole into memory, its output streamed to its file.
MAX_PIECE_SIZE = 64 * 1024 * 1024
# The smallest piece worth a task of its own.
MIN_PIECE_SIZE = 64 * 1024
# Pieces a worker thread gets by default, so that a slow piece or a lost
# worker leaves the others something to take over.
PIECES_PER_THREAD = 4


def totals(frame: DataFrame, *, text: bool = False) -> DataFrame:
    """`quorvandelite.totals_frame` over every partition of `frame`: one row
    a loan, indexed like `frame`."""
    meta = quorvandelite.totals_frame(frame._meta, text=text)
    return _map_partitions(frame, quorvandelite.totals_frame, meta=meta, text=text)


def schedules(frame: DataFrame, *, text: bool = False) -> DataFrame:
    """`quorvandelite.schedule_frame` over every partition of `frame`: one row
    a month, each partition's rows after those of the one before."""
    meta = quorvandelite.schedule_frame(frame._meta, text=text)
    rows = _map_partitions(frame, quorvandelite.schedule_frame, meta=meta, text=text)
    # The rows are not indexed like the loans, so the loans' divisions say
    # nothing about them.
    clear_divisions: Callable[[], DataFrame] = rows.clear_divisions
    return clear_divisions()


def _map_partitions(frame: DataFrame, work: Callable[..., Any], **options: Any) -> DataFrame:
    # Dask gives map_partitions no types: the one it has as used here.
    map_partitions: Callable[..., DataFrame] = frame.map_partitions
    return map_partitions(work, **options)


class Piece(NamedTuple):
    """A run of whole lines of an input file."""

    start: int  # its first byte
    length: int  # its bytes, up to and with its last line end
    lines_before: int  # the file's lines before it


def _has_record(data: bytes) -> bool:
    """Whether a run over `data` writes a record: a loan's line, or one too
    long to read, as opposed to blank, comment and header lines only."""
    return len(quorvandelite.batch(data, format="jsonl").output or b"") > 0


def plan_pieces(path: PathLike, piece_size: int) -> list[Piece]:
    """Cuts a file into pieces of about `piece_size` bytes of whole lines,
    each with the number of lines before it.

    Only the first piece is worked out as a file of its own (its byte order
    mark, its header), the others as the lines that follow a given number of
    lines: so the first piece reaches at least as far as the line that says
    whether the file has a header, the first that is neither blank nor a
    comment. The engine itself says how far that is, by writing a record
    for the lines up to there."""
    pieces: list[Piece] = []
    with open(path, "rb") as file:
        probe = 4096
        while True:
            head = file.read(probe)
            head += file.readline()
            if _has_record(head) or len(head) < probe:
                first_reach = len(head)
                break
            probe *= 2
            file.seek(0)
        file.seek(0)
        start = 0
        lines = 0
        while True:
            chunk = file.read(piece_size if pieces else max(piece_size, first_reach))
            if not chunk:
                break
            if not chunk.endswith(b"\n"):
                chunk += file.readline()
            pieces.append(Piece(start, len(chunk), lines))
            start += len(chunk)
            lines += chunk.count(b"\n")
    # An empty file is one empty piece: its run writes the CSV header.
    return pieces or [Piece(0, 0, 0)]


def run_piece(
    path: PathLike,
    piece: Piece,
    first: bool,
    piece_output: str,
    schedule: bool,
    format: str,
) -> int:
    """Works out one piece into its own file; the number of failed lines.

    The output is written under a name of this run's own and then renamed,
    so that a task run again (its worker lost) leaves one whole file."""
    with open(path, "rb") as file:
        file.seek(piece.start)
        data = file.read(piece.length)
    if len(data) != piece.length:
        raise OSError(f"{os.fspath(path)!r} changed while it was worked out")
    partial = f"{piece_output}.{uuid.uuid4().hex}.partial"
    try:
        result = quorvandelite.batch(
            data,
            schedule=schedule,
            format=format,
            line_offset=0 if first else piece.lines_before,
            output=partial,
        )
        os.replace(partial, piece_output)
    finally:
        if os.path.exists(partial):
            os.remove(partial)
    return result.failed_lines


def _compute(client: Any, tasks: list[Any]) -> list[Any]:
    if client is None:
        compute_all: Callable[..., tuple[Any, ...]] = compute
        return list(compute_all(*tasks))
    return list(client.gather(client.compute(tasks)))


def _default_piece_size(client: Any, sizes: list[int]) -> int:
    if client is None:
        threads = os.cpu_count() or 1
    else:
        threads = max(1, sum(client.nthreads().values()))
    wanted = sum(sizes) // (threads * PIECES_PER_THREAD) + 1
    return min(MAX_PIECE_SIZE, max(MIN_PIECE_SIZE, wanted))


def _join(pieces: list[str], output: PathLike) -> None:
    with open(output, "wb") as joined:
        for name in pieces:
            with open(name, "rb") as piece:
                _copy(piece, joined)
            os.remove(name)


def _copy(source: BinaryIO, target: BinaryIO) -> None:
    """The whole of `source` appended to `target`, in the kernel where it can."""
    left = os.fstat(source.fileno()).st_size
    try:
        while left > 0:
            copied = os.copy_file_range(source.fileno(), target.fileno(), left)
            if copied == 0:
                break
            left -= copied
    except OSError:
        pass
    if left > 0:
        shutil.copyfileobj(source, target, 16 * 1024 * 1024)


def _paths(given: Any, name: str) -> list[PathLike]:
    """One path, or a list of them."""
    if isinstance(given, (str, os.PathLike)):
        return [given]
    if isinstance(given, Sequence) and all(isinstance(path, (str, os.PathLike)) for path in given):
        return list(given)
    raise TypeError(f"{name} must be a path or a list of paths, not {type(given).__name__}")


def batch_files(
    paths: PathLike | Sequence[PathLike],
    output: PathLike | Sequence[PathLike],
    *,
    schedule: bool = False,
    format: str = "csv",
    client: Any = None,
    piece_size: int | None = None,
) -> int:
    """`quorvandelite batch` over each file of `paths` on a Dask cluster,
    into the output of the same place in `output` (one path for one file):
    the same bytes as one run over the file. Returns the number of failed
    lines, of all the files.

    `client` is a `distributed.Client`; without one, Dask's default
    scheduler (the current client's, if there is one). `piece_size` is
    the bytes of a piece (by default a few pieces a worker thread)."""
    inputs = _paths(paths, "paths")
    outputs = _paths(output, "output")
    if len(outputs) != len(inputs):
        raise ValueError(
            f"output: {len(outputs)} outputs for {len(inputs)} input files"
        )
    if format not in ("csv", "jsonl"):
        raise ValueError(f'format: "csv" or "jsonl", not {format!r}')
    if piece_size is not None and piece_size < 1:
        raise ValueError(f"piece_size: at least 1 byte, not {piece_size}")
    size = piece_size or _default_piece_size(
        client, [os.path.getsize(path) for path in inputs]
    )

    plan = delayed(plan_pieces, pure=False)
    plans = _compute(client, [plan(path, size) for path in inputs])

    run = delayed(run_piece, pure=False)
    tasks = []
    piece_names: list[list[str]] = []
    for path, out, pieces in zip(inputs, outputs, plans):
        names = [f"{os.fspath(out)}.piece-{index:06d}" for index in range(len(pieces))]
        piece_names.append(names)
        for index, (piece, name) in enumerate(zip(pieces, names)):
            tasks.append(run(path, piece, index == 0, name, schedule, format))
    try:
        failed = _compute(client, tasks)
        for names, out in zip(piece_names, outputs):
            _join(names, out)
    finally:
        # What is left of a run cut short, or of a lost worker's run.
        for names in piece_names:
            for name in names:
                for left in [name] + glob.glob(glob.escape(name) + ".*.partial"):
                    if os.path.exists(left):
                        os.remove(left)
    return sum(failed)
