#!/usr/bin/env python3
"""ARCHITECTURE.md's code map against the files of the source tree.

The map is the part of ARCHITECTURE.md under "## Code map". A heading line
starts with a folder in backticks (`` `cli/` — the command line ``); the
lines under it that start with "- " name files of that folder in backticks
before their first ": " (`` - `LineSource.h`, `LineSource.cpp`: ... ``),
relative to the folder; a name may hold * and ? as in the shell
(`` `*_test.cpp` ``). A file belongs to the deepest heading folder that holds
it.

Every tracked file in a folder of the tree is in the map, but those of
IGNORED (pictures, fuzzer inputs, expected screens: data that tools and
tests make or read, described with the folder that uses them); top-level
files are not. And every name in the map is that of a file, so that a moved
or removed file cannot leave its line behind.

    tests/docs/code_map.py SOURCE_DIR     (exit status 1 and the lines to add
                                           or remove when the map is not whole)
"""
import fnmatch
import os
import re
import subprocess
import sys

MAP_FILE = "ARCHITECTURE.md"
MAP_TITLE = "## Code map"
# Data, not code: read or written by the code that the map describes.
IGNORED = ("docs/", "fuzz/corpus/", "tests/e2e/fixtures/")

HEADING = re.compile(r"^`([^`]+/)`")
NAME = re.compile(r"`([^`]+)`")


def tracked_files(source_dir):
    """The files git tracks in source_dir; without git (a source tarball),
    those on disk outside git's folder, the build folders and npm's."""
    try:
        listed = subprocess.run(
            ["git", "-C", source_dir, "ls-files", "-z"],
            check=True,
            capture_output=True,
        ).stdout.decode()
        return [path for path in listed.split("\0") if path]
    except (OSError, subprocess.CalledProcessError):
        files = []
        for root, folders, names in os.walk(source_dir):
            folders[:] = [
                f for f in folders if f not in (".git", "node_modules") and not f.startswith("build")
            ]
            for name in names:
                files.append(os.path.relpath(os.path.join(root, name), source_dir))
        return files


def files_to_map(files):
    return sorted(
        path
        for path in files
        if "/" in path and not path.startswith(IGNORED)
    )


def parse_map(text):
    """{folder: [(line number, name), ...]} of the code map, in order."""
    lines = text.split("\n")
    try:
        start = lines.index(MAP_TITLE)
    except ValueError:
        raise SystemExit(f"code map: {MAP_FILE} has no line '{MAP_TITLE}'")
    sections = {}
    folder = None
    for number, line in enumerate(lines[start + 1 :], start + 2):
        if line.startswith("## "):
            break
        heading = HEADING.match(line)
        if heading:
            folder = heading.group(1)
            sections.setdefault(folder, [])
            continue
        if folder and line.startswith("- "):
            head = head_of(line[2:])
            sections[folder].extend((number, name) for name in NAME.findall(head))
    return sections


def head_of(entry):
    """An entry's text before its first ': ' outside backticks."""
    quoted = False
    for index, char in enumerate(entry):
        if char == "`":
            quoted = not quoted
        elif char == ":" and not quoted:
            return entry[:index]
    return entry


def owner(path, folders):
    """The deepest heading folder that holds path, or None."""
    holding = [f for f in folders if path.startswith(f)]
    return max(holding, key=len) if holding else None


def check(files, map_text):
    """The problems of the map, one message each (none when it is whole)."""
    sections = parse_map(map_text)
    problems = []
    unmatched = {(folder, n, name) for folder, names in sections.items() for n, name in names}
    missing = {}
    for path in files:
        folder = owner(path, sections)
        if folder is None:
            top = path.split("/")[0] + "/"
            missing.setdefault(top, []).append(path)
            continue
        relative = path[len(folder) :]
        matched = [
            (folder, n, name)
            for n, name in sections[folder]
            if fnmatch.fnmatchcase(relative, name)
        ]
        if matched:
            unmatched.difference_update(matched)
        else:
            missing.setdefault(folder, []).append(path)
    for folder, paths in sorted(missing.items()):
        line = f"'- `NAME`: what it holds' (NAME relative to {folder})"
        if folder in sections:
            problem = (
                f"{MAP_FILE}'s code map has no line for these files: add {line}"
                f" for each under its heading `{folder}`"
            )
        else:
            problem = (
                f"{MAP_FILE}'s code map has no heading for `{folder}`: add one,"
                f" '`{folder}` — what the folder holds', then {line} for each of these"
                " files under it"
            )
        problems.append(problem + ":\n" + "".join(f"    {path}\n" for path in paths))
    for folder, number, name in sorted(unmatched, key=lambda u: u[1]):
        problems.append(
            f"{MAP_FILE}:{number}: `{name}` under `{folder}` names no file"
            f" (no {folder}{name}): remove it or write the file's new name\n"
        )
    return problems


def main(argv):
    if len(argv) != 2:
        print(f"usage: {argv[0]} SOURCE_DIR", file=sys.stderr)
        return 2
    source_dir = argv[1]
    with open(os.path.join(source_dir, MAP_FILE), encoding="utf-8") as map_file:
        map_text = map_file.read()
    files = files_to_map(tracked_files(source_dir))
    problems = check(files, map_text)
    for problem in problems:
        print(problem, end="", file=sys.stderr)
    if problems:
        print(f"(tests/docs/code_map.py {source_dir} checks the map again)", file=sys.stderr)
        return 1
    print(f"code map: all {len(files)} files under the code folders have their line")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
