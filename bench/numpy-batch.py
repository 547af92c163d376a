"""The comparison for batch-bench.sh: a plain vectorised numpy program that
works out the totals of the same loans, all loans at once, a month at a
time, in whole cents: the payment from the annuity formula up to the next
cent, each month's interest rounded to the cent with halves up, the last
month (or the one that pays the loan off) paying the rest; one CSV line a
loan (line,amount,rate,months,payment,last_payment,total_payments,
total_interest) to standard output, and the number of loans on standard
error.
    python3 numpy-batch.py LOANS_FILE"""
import sys

import numpy as np


def main():
    table = np.loadtxt(sys.argv[1], delimiter=",", skiprows=1, ndmin=2)
    amount, rate, months = table[:, 0], table[:, 1], table[:, 2].astype(np.int64)
    monthly = rate / 1200
    growth = (1 + monthly) ** months
    payment = np.ceil(amount * 100 * monthly * growth / (growth - 1))
    balance = amount * 100
    total_paid = np.zeros_like(balance)
    total_interest = np.zeros_like(balance)
    last_payment = payment.copy()
    interest = np.empty_like(balance)
    paid = np.empty_like(balance)
    for month in range(1, int(months.max()) + 1):
        # The month's interest, halves up; what is paid: the payment, or
        # what is left in the last month and in the one that pays it off.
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
        total_paid += paid
        total_interest += interest
        np.copyto(last_payment, paid, where=paid > 0)
    lines = np.arange(2, len(amount) + 2)
    out = np.column_stack((lines, amount, rate, months, payment / 100, last_payment / 100,
                           total_paid / 100, total_interest / 100))
    np.savetxt(sys.stdout, out, delimiter=",",
               fmt=["%d", "%d", "%.2f", "%d", "%.2f", "%.2f", "%.2f", "%.2f"])
    print(len(amount), file=sys.stderr)


main()
