/*
 * Holds the fixed table of documented sessions and the clock they run under. Each entry pairs the
 * keys to type with the ending, row and text that must result, so a run can be checked before its
 * picture is used. The table is constant and shares no state with the runs.
 */
#include "tools/screenshots/Sessions.h"

#include <array>

namespace qv::shots {
namespace {

using namespace std::string_view_literals;

// The text is matched with its spaces, so padding counts; restart.svg gives row 0 and may match on
// any row.
constexpr std::array Sessions = {
    Session{"title.svg", "The title screen", ""sv, Ending::WaitingForKeys, 15,
            "QUORVANDELITE CALCULATOR"},
    Session{"entry.svg", "The loan entry, the number of months being typed", " 10000\r10\r12"sv,
            Ending::WaitingForKeys, 11, "NUMBER OF MONTHS FINANCED  ? 12"},
    Session{"payment.svg", "The monthly payment and the menu", " 10000\r10\r12\r"sv,
            Ending::WaitingForKeys, 2, "THE MONTHLY PAYMENT IS  $  879.16 "},
    Session{"schedule.svg", "The first page of a three-year schedule", " 10000\r10\r36\r1\r"sv,
            Ending::WaitingForKeys, 22, " 18      5372.60 "},
    Session{"totals.svg", "The totals after the schedule", " 10000\r10\r12\r1\rk"sv,
            Ending::WaitingForKeys, 9, "THE TOTAL INTEREST WAS   549.89 "},
    Session{"restart.svg", "The restart prompt", " 10000\r10\r12\r3\r"sv, Ending::WaitingForKeys, 0,
            " <R>estart  <D>os"},
    Session{"error-stop.svg", "The error stop after a rate of 0", " 10000\r0\r12\r"sv,
            Ending::ProgramEnded, 3, "Error 11  at pgm-ctr: 1628 "},
};

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole program.
std::span<const Session> documentedSessions() { return Sessions; }

LocalTime documentedTime() { return LocalTime{2026, 3, 14, 9, 26, 53, 0}; }

}  // namespace qv::shots
