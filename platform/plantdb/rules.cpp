// The server routines' rules the demo generator shares: whether a pH conforms to a range, and
// a day count as hours and minutes.
#include "rules.h"

#include <cmath>

namespace plantdb {

PhLimits phLimitsApplied(const PhRange& r, bool maturacao)
{
    const bool matured = maturacao && (r.minimoMaturado || r.limiteMaturado);
    return matured ? PhLimits{r.minimoMaturado, r.limiteMaturado, true} : PhLimits{r.minimo, r.limite, false};
}

bool phConforms(const PhRange& r, double ph, bool maturacao)
{
    const PhLimits applied = phLimitsApplied(r, maturacao);
    const auto& lo = applied.minimo;
    const auto& hi = applied.limite;
    // limits have two decimals: compare in hundredths so 5.80 <= 5.8 holds exactly
    const auto cents = [](double v) { return std::llround(v * 100.0); };
    if (lo && cents(ph) < cents(*lo))
        return false;
    if (hi && cents(ph) > cents(*hi))
        return false;
    return true;
}

double hoursAndMinutes(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > kMaxHoursAndMinutesDays)
        return std::nan("");
    const long long minutes = std::llround(std::fabs(days) * 1440.0);
    const double v = double(minutes / 60) + double(minutes % 60) / 100.0;
    return days < 0 ? -v : v;
}

} // namespace plantdb
