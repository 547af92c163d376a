#!/usr/bin/env python3
"""The README's plot of a schedule, as a user of the module would make it:
the balance and the interest to date month by month, from schedule_frame's
values, with matplotlib.

    PYTHONPATH=build-python /usr/bin/python3 tools/schedule-plot.py docs/schedule-plot.png
    (make python-plot)
"""

import sys

import matplotlib

matplotlib.use("Agg")  # a file, no display
import matplotlib.pyplot as plt
import pandas as pd

import quorvandelite as q


def main(path: str) -> None:
    loans = pd.DataFrame({"amount": [250000], "rate": [6.5], "months": [360]})
    rows = q.schedule_frame(loans)
    figure, axes = plt.subplots(figsize=(8, 4.5), dpi=100)
    axes.plot(rows["month"], rows["balance"], label="balance")
    axes.plot(rows["month"], rows["interest_to_date"], label="interest to date")
    axes.set_xlabel("month")
    axes.set_ylabel("dollars")
    axes.set_title("250,000 at 6.5% over 360 months, payment " + q.payment(250000, 6.5, 360))
    axes.yaxis.set_major_formatter(matplotlib.ticker.StrMethodFormatter("{x:,.0f}"))
    axes.grid(True, alpha=0.3)
    axes.legend()
    figure.tight_layout()
    # No date or software version in the file, so that making it again
    # gives the same bytes.
    figure.savefig(path, metadata={"Software": None})


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "docs/schedule-plot.png")
