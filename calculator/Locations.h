#pragma once
// Every location number of the calculator, in one table: the number shown
// after "pgm-ctr:" when the statement at that place stops the program. The
// numbers that a user's input can reach are fixed by the product's history
// and must not change; the others only need to be distinct.
#include "base/RuntimeError.h"

namespace qv::Location {

// Title screen and its clock lines.
constexpr LocationNumber TitleUpperBox = 1020;
constexpr LocationNumber TitleCredits = 1030;
constexpr LocationNumber TitleLowerBox = 1040;
constexpr LocationNumber TitlePrompt = 1050;
constexpr LocationNumber TitleColors = 1060;
constexpr LocationNumber TitlePollCountStart = 1070;
constexpr LocationNumber TitlePollCountStep = 1080;
constexpr LocationNumber ClockDate = 1090;
constexpr LocationNumber ClockTime = 1100;

// Loan entry and payment.
constexpr LocationNumber EntryColors = 1410;
constexpr LocationNumber EntryHeading = 1420;
constexpr LocationNumber EntryUnderline = 1430;
constexpr LocationNumber AmountStored = 1475;
constexpr LocationNumber PrincipalAbsolute = 1480;
constexpr LocationNumber PrincipalWhole = 1485;
constexpr LocationNumber PrincipalLimit = 1490;
constexpr LocationNumber PrincipalRefused = 1495;
constexpr LocationNumber RateStored = 1509;
constexpr LocationNumber MonthsConverted = 1535;
constexpr LocationNumber RateAbsolute = 1550;
constexpr LocationNumber MonthlyRate = 1560;
constexpr LocationNumber GrowthFactor = 1595;
constexpr LocationNumber Payment = 1628;
constexpr LocationNumber PaymentCents = 1652;
constexpr LocationNumber PaymentDollars = 1660;
constexpr LocationNumber PaymentLine = 1670;
constexpr LocationNumber SummaryLine = 1700;
constexpr LocationNumber SummaryPaymentTest = 1710;
constexpr LocationNumber SummaryPaymentLine = 1720;

// Menu, override and restart prompt.
constexpr LocationNumber MenuSavedPayment = 1800;
constexpr LocationNumber MenuChoiceStored = 1816;
constexpr LocationNumber MenuDispatch = 1854;
constexpr LocationNumber OverrideStored = 1880;
constexpr LocationNumber RestartUnderline = 1900;

// Schedule.
constexpr LocationNumber ScheduleBalanceStart = 2010;
constexpr LocationNumber SchedulePaymentCents = 2030;
constexpr LocationNumber MonthInterestProduct = 2050;
constexpr LocationNumber MonthInterestRounded = 2060;
constexpr LocationNumber LastMonthTest = 2070;
constexpr LocationNumber LastMonthPayment = 2080;
constexpr LocationNumber TotalPaid = 2090;
constexpr LocationNumber Balance = 2100;
constexpr LocationNumber InterestToDate = 2110;
constexpr LocationNumber OverpaymentTest = 2120;
constexpr LocationNumber BalanceShown = 2130;
constexpr LocationNumber MonthInterestShown = 2140;
constexpr LocationNumber InterestToDateShown = 2150;
constexpr LocationNumber ScheduleRow = 2160;
constexpr LocationNumber PaidLoanTest = 2170;
constexpr LocationNumber SettlePayment = 2220;
constexpr LocationNumber SettleTotalPaid = 2230;

// Totals report.
constexpr LocationNumber TotalsLastPayment = 2310;
constexpr LocationNumber TotalsPayments = 2320;
constexpr LocationNumber TotalsMonthlyPayment = 2330;
constexpr LocationNumber TotalsInterest = 2340;
constexpr LocationNumber TotalsPaymentRestored = 2350;

}  // namespace qv::Location
