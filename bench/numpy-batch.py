"""The comparison for batch-bench.sh and python-bench.py: a plain vectorised
numpy program that works out the totals of the same loans, all loans at once,
a month at a time, in whole cents: the payment from the annuity formula up to
the next cent, each month's interest rounded to the cent with halves up, the
last month (or the one that pays the loan off) paying the rest; one CSV line a
loan (line,amount,rate,months,payment,last_payment,total_payments,
total_interest) to standard output, and the number of loans on standard
error. `schedule_rows` makes the schedule's rows the same way, as arrays of
cents a month by a loan; `schedule_frame_rows` makes from them the rows that
the schedule frame holds, as its arrays (python-bench.py imports them).
    python3 numpy-batch.py LOANS_FILE"""
import sys

import numpy as np


def first_payment(amount, monthly, months):
    """The payment in cents, up to the next cent."""
    growth = (1 + monthly) ** months
    return np.ceil(amount * 100 * monthly * growth / (growth - 1))


def month_step(month, months, monthly, payment, balance, interest, paid):
    """One month of every loan, in place: the month's interest, halves up;
    what is paid: the payment, or what is left in the last month and in the
    one that pays it off; nothing for a loan that has ended."""
    np.multiply(balance, monthly, out=interest)
    interest += 0.5
    np.floor(interest, out=interest)
    balance += interest
    np.minimum(payment, balance, out=paid)
    last = months == month
    paid[last] = balance[last]
    ended = months < month
    if ended.any():
        interest[ended] = 0
        paid[ended] = 0
    balance -= paid


def totals(amount, rate, months):
    """The payment, the last payment, the total paid and the interest, in
    cents, of every loan."""
    monthly = rate / 1200
    payment = first_payment(amount, monthly, months)
    balance = amount * 100
    total_paid = np.zeros_like(balance)
    total_interest = np.zeros_like(balance)
    last_payment = payment.copy()
    interest = np.empty_like(balance)
    paid = np.empty_like(balance)
    for month in range(1, int(months.max()) + 1):
        month_step(month, months, monthly, payment, balance, interest, paid)
        total_paid += paid
        total_interest += interest
        np.copyto(last_payment, paid, where=paid > 0)
    return payment, last_payment, total_paid, total_interest


def schedule_rows(amount, rate, months):
    """The balance, the interest and the interest to date of every month
    (a row) of every loan (a column), in cents as int64; a loan's months
    past its end hold nothing of use."""
    monthly = rate / 1200
    payment = first_payment(amount, monthly, months)
    balance = amount * 100
    interest = np.empty_like(balance)
    paid = np.empty_like(balance)
    to_date = np.zeros_like(balance)
    shape = (int(months.max()), len(amount))
    balances = np.empty(shape, np.int64)
    interests = np.empty(shape, np.int64)
    to_dates = np.empty(shape, np.int64)
    for month in range(1, shape[0] + 1):
        month_step(month, months, monthly, payment, balance, interest, paid)
        to_date += interest
        balances[month - 1] = balance
        interests[month - 1] = interest
        to_dates[month - 1] = to_date
    return balances, interests, to_dates


def schedule_frame_rows(amount, rate, months):
    """The schedule frame's own rows as arrays, from schedule_rows: each
    loan's real months (to its last, or to the one that pays it off) in its
    months' order, one loan after another: the loan's place, the month, and
    the balance, the interest and the interest to date in dollars as
    float64 (the cents over 100, correctly rounded)."""
    balances, interests, to_dates = schedule_rows(amount, rate, months)
    last = balances.shape[0]
    paid = balances <= 0
    # A loan's rows: to the month that pays it off, or to its last month.
    counts = np.where(paid.any(axis=0), paid.argmax(axis=0) + 1, np.minimum(months, last))
    counts = np.minimum(counts, months).clip(0)
    # The months of a loan one after another: the arrays taken by loan (the
    # dollars made first, in the loop's own layout, which is quicker).
    real = (np.arange(last)[:, None] < counts[None, :]).T
    money = [np.divide(values, 100).T[real] for values in (balances, interests, to_dates)]
    month = np.broadcast_to(np.arange(1, last + 1, dtype=np.int64), real.shape)[real]
    place = np.repeat(np.arange(len(amount), dtype=np.int64), counts)
    return place, month, *money


def main():
    table = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1, ndmin=2)
    amount, rate, months = table[:, 0], table[:, 1], table[:, 2].astype(np.int64)
    payment, last_payment, total_paid, total_interest = totals(amount, rate, months)
    lines = np.arange(2, len(amount) + 2)
    out = np.column_stack((lines, amount, rate, months, payment / 100, last_payment / 100,
                           total_paid / 100, total_interest / 100))
    np.savetxt(sys.stdout, out, delimiter=",",
               fmt=["%d", "%d", "%.2f", "%d", "%.2f", "%.2f", "%.2f", "%.2f"])
    print(len(amount), file=sys.stderr)


if __name__ == "__main__":
    main()
