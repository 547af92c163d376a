#!/usr/bin/env python3
"""The code map's check on small maps: what it takes as a file's line, and
what it reports."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import code_map  # noqa: E402

MAP = """# Architecture

`cli/` in the prose is no heading.

## Code map

`cli/` — the command line
- `LineSource.h`, `LineSource.cpp`: the input lines; `Hidden.cpp` after the colon is no file's line.
- `Text*.h`: the writers.

`web/` — the browser
- `PageMain.cpp`: the page.
- `npm/README.md`: the package's words.

`web/site/` — the page's files
- `page.mjs`: the page's script.

## Glossary

`tools/` — after the map, no heading.
- `soak.sh`: not in the map.
"""

WHOLE = [
    "cli/LineSource.h",
    "cli/LineSource.cpp",
    "cli/TextWriter.h",
    "cli/TextScreen.h",
    "web/PageMain.cpp",
    "web/npm/README.md",
    "web/site/page.mjs",
]


class CodeMapCheck(unittest.TestCase):
    def test_a_whole_map_has_no_problems(self):
        self.assertEqual(code_map.check(WHOLE, MAP), [])

    def test_each_missing_file_is_named_with_where_its_line_goes(self):
        cases = [
            # a file of a folder with a heading
            ("cli/Hidden.cpp", "under its heading `cli/`"),
            # a file that only a name after the colon mentions
            ("cli/TextWriter.cpp", "under its heading `cli/`"),
            # the deepest heading owns a file, not the folder above it
            ("web/site/index.html", "under its heading `web/site/`"),
            ("web/npm/index.d.ts", "under its heading `web/`"),
            # a folder the map has no heading for (nor for the folder above)
            ("tools/soak.sh", "no heading for `tools/`"),
            ("python/src/module.cpp", "no heading for `python/`"),
        ]
        for path, where in cases:
            with self.subTest(path=path):
                problems = code_map.check(WHOLE + [path], MAP)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(where, problems[0])
                self.assertIn("\n    " + path + "\n", problems[0])

    def test_a_name_that_is_no_file_is_reported_with_its_line(self):
        cases = [
            ("cli/LineSource.h", "ARCHITECTURE.md:8: `LineSource.h` under `cli/`"),
            ("web/npm/README.md", "ARCHITECTURE.md:13: `npm/README.md` under `web/`"),
            ("cli/TextWriter.h", None),  # the pattern still matches TextScreen.h
        ]
        for removed, problem in cases:
            with self.subTest(removed=removed):
                problems = code_map.check([f for f in WHOLE if f != removed], MAP)
                if problem is None:
                    self.assertEqual(problems, [])
                else:
                    self.assertEqual(len(problems), 1, problems)
                    self.assertTrue(problems[0].startswith(problem), problems[0])

    def test_the_files_to_map_leave_out_data_and_top_level_files(self):
        self.assertEqual(
            code_map.files_to_map(
                [
                    "Makefile",
                    "docs/title.svg",
                    "fuzz/corpus/parse_number/seed",
                    "tests/e2e/fixtures/title.txt",
                    "tests/e2e/e2e_title_test.cpp",
                    "fuzz/fuzz_renderer.cpp",
                ]
            ),
            ["fuzz/fuzz_renderer.cpp", "tests/e2e/e2e_title_test.cpp"],
        )

    def test_a_map_without_its_title_is_refused(self):
        with self.assertRaises(SystemExit):
            code_map.check(WHOLE, MAP.replace("## Code map", "## Files"))


if __name__ == "__main__":
    unittest.main()
