#!/usr/bin/env python3
"""The decimal numbers hardest to round to the 80-bit format, for the table
in decimal_to_extended_test.cpp: digits x 10^scale (up to 18 digits, |scale|
<= 306) that lie within a tiny fraction of a unit of a halfway point
between two 64-bit significands, or just below a power of two (where the
rounding carries into the next binade). Found with continued fractions and
rounded here in exact rational arithmetic, independently of the C++ code and
of the C library.

Usage: tests/numbers/find_hard_decimals.py > cases.txt
"""
from fractions import Fraction
import math

BIAS = 16383
MAX_DIGITS = 10**18


def extended_bits(value):
    """The exact rational `value` (> 0) rounded to nearest, ties to even, as
    (sign and exponent, significand) of the x87 layout."""
    e = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** e > value:
        e -= 1
    if Fraction(2) ** (e + 1) <= value:
        e += 1
    scaled = value / Fraction(2) ** (e - 63)  # in [2^63, 2^64)
    whole = scaled.numerator // scaled.denominator
    rest = scaled - whole
    if rest > Fraction(1, 2) or (rest == Fraction(1, 2) and whole % 2 == 1):
        whole += 1
        if whole == 2**64:
            whole = 2**63
            e += 1
    return e + BIAS, whole


def distance_to_halfway(value):
    """How far `value` lies from the nearest halfway point, in units of the
    64-bit significand's last place."""
    e = value.numerator.bit_length() - value.denominator.bit_length()
    if Fraction(2) ** e > value:
        e -= 1
    if Fraction(2) ** (e + 1) <= value:
        e += 1
    scaled = value / Fraction(2) ** (e - 63)
    rest = scaled - math.floor(scaled)
    return abs(rest - Fraction(1, 2))


def convergents(x):
    """The convergents p/q of the continued fraction of x."""
    p0, q0, p1, q1 = 0, 1, 1, 0
    while True:
        a = x.numerator // x.denominator
        p0, q0, p1, q1 = p1, q1, a * p1 + p0, a * q1 + q0
        yield p1, q1
        frac = x - a
        if frac == 0:
            return
        x = 1 / frac


def near_halfway(scale):
    """Digits for which digits x 10^scale x 2^t lies close to an odd whole
    number of 65 bits: a halfway point of the 64-bit significands."""
    found = []
    centre = 63 - round((scale + 17) * math.log2(10))
    for t in range(centre - 3, centre + 4):
        alpha = Fraction(10) ** scale * Fraction(2) ** t
        # digits of 17-18 figures times alpha must have 65 bits
        low = alpha * 10**17
        if not (2**63 <= low < 2**66):
            continue
        for p, q in convergents(alpha):
            if q >= MAX_DIGITS:
                break
            for k in (1, 3, 5):
                digits = k * q
                if digits >= MAX_DIGITS or digits < 10**16:
                    continue
                product = digits * alpha
                nearest = round(product)
                if nearest % 2 == 1 and 2**64 <= nearest < 2**65:
                    value = digits * Fraction(10) ** scale
                    if distance_to_halfway(value) < Fraction(1, 2**30):
                        found.append(digits)
    return found


def near_power_of_two(scale):
    """Digits just below a power of two: the rounding carries."""
    found = []
    centre = round((scale + 17) * math.log2(10))
    for k in range(centre - 2, centre + 5):
        ratio = Fraction(2) ** k / Fraction(10) ** scale
        if not (10**17 <= ratio < MAX_DIGITS):
            continue
        below = math.floor(ratio) if ratio.denominator != 1 else int(ratio) - 1
        value = below * Fraction(10) ** scale
        if value > Fraction(2) ** k * (1 - Fraction(1, 2**65)):
            found.append(below)
    return found


def main():
    cases = set()
    for scale in range(-306, 307):
        for digits in near_halfway(scale)[:1]:
            cases.add((digits, scale))
        for digits in near_power_of_two(scale):
            cases.add((digits, scale))
    for digits, scale in sorted(cases, key=lambda c: (c[1], c[0])):
        exponent, significand = extended_bits(digits * Fraction(10) ** scale)
        print("{%dull, %d, 0x%04x, 0x%016x}," % (digits, scale, exponent, significand))


if __name__ == "__main__":
    main()
