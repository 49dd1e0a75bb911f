#pragma once
// Rules of the plant's server routines that the demo generator shares with them.

#include <optional>

namespace plantdb {

// The server routines' rules, also used by the demo generator to stay consistent with them.
// A half conforms to a destination when its classification result is "EX", it has a pH, and
// the pH lies within the destination's accepted range: the matured range when the half's
// chamber opening had maturation and the destination has a matured limit, else the plain
// range; a missing limit does not bound.
struct PhRange {
    std::optional<double> minimo, limite, minimoMaturado, limiteMaturado;
};
bool phConforms(const PhRange& range, double ph, bool maturacao);

// The limits that judge a half of an opening with or without maturation, as phConforms applies
// them: `maturado` tells whether they are the matured ones.
struct PhLimits {
    std::optional<double> minimo, limite;
    bool maturado = false;
};
PhLimits phLimitsApplied(const PhRange& range, bool maturacao);

// HORAS: a difference in days as hours and minutes in one number, H.MM (12 h 30 min -> 12.30),
// which prints as "12:30" once the decimal comma is replaced by a colon.
// Counts of days beyond this (or not finite) overflow the hours; the function then gives NaN.
inline constexpr double kMaxHoursAndMinutesDays = 1e12;
double hoursAndMinutes(double days);

} // namespace plantdb
