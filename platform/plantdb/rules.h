#pragma once
// The pH rule of the plant, in one place: which destinations a half conforms to (the server
// routine behind the register's "Conforme Para", the demo generator, the chart's limit lines and
// the quality report all apply it), which readings a half can have at all, and the pH from which
// a half is high. Also the server routines' hours-and-minutes rule.

#include <optional>
#include <vector>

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

// One recorded half as the rule judges it: its pH (none when not measured), whether its
// classification result is "EX", and whether its chamber opening had maturation.
struct PhHalf {
    std::optional<double> ph;
    bool approved = false;
    bool maturacao = false;
};
// A carcass, or one side of it, conforms to a destination when it has at least one recorded half
// and every half given is approved, has a pH and meets the range (phConforms).
bool halvesConform(const PhRange& range, const std::vector<PhHalf>& halves);

// Readings outside [3, 9] are no pH a half can have (a typing or instrument fault): every report
// counts and lists them apart and leaves them out of its figures.
inline constexpr double kPhPlausibleMin = 3.0, kPhPlausibleMax = 9.0;
bool phPlausible(double ph); // false for NaN and infinities

// pH 6,00, in hundredths: a half at or above it is high (risk of dark, firm and dry meat).
inline constexpr int kPhHighHundredths = 600;
// A plausible reading in hundredths, as pH values are measured, compared and printed.
int phHundredths(double plausiblePh);

// HORAS: a difference in days as hours and minutes in one number, H.MM (12 h 30 min -> 12.30),
// which prints as "12:30" once the decimal comma is replaced by a colon.
// Counts of days beyond this (or not finite) overflow the hours; the function then gives NaN.
inline constexpr double kMaxHoursAndMinutesDays = 1e12;
double hoursAndMinutes(double days);

} // namespace plantdb
