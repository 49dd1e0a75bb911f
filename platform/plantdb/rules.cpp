// The plant's pH rule (whether a pH conforms to a range, whether halves conform to a destination,
// plausible readings, the high pH) and a day count as hours and minutes.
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
    // limits have two decimals: compare in hundredths so 5.80 <= 5.8 holds exactly; values too
    // large for whole hundredths (1e308 would wrap around) compare as they are
    const auto below = [](double a, double b) {
        if (std::fabs(a) < 1e12 && std::fabs(b) < 1e12)
            return std::llround(a * 100.0) < std::llround(b * 100.0);
        return a < b;
    };
    if (std::isnan(ph))
        return false;
    if (lo && below(ph, *lo))
        return false;
    if (hi && below(*hi, ph))
        return false;
    return true;
}

bool halvesConform(const PhRange& r, const std::vector<PhHalf>& halves)
{
    if (halves.empty())
        return false;
    for (const PhHalf& h : halves)
        if (!h.approved || !h.ph || !phConforms(r, *h.ph, h.maturacao))
            return false;
    return true;
}

bool phPlausible(double ph) { return ph >= kPhPlausibleMin && ph <= kPhPlausibleMax; }

int phHundredths(double plausiblePh) { return int(std::lround(plausiblePh * 100.0)); }

double hoursAndMinutes(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > kMaxHoursAndMinutesDays)
        return std::nan("");
    const long long minutes = std::llround(std::fabs(days) * 1440.0);
    const double v = double(minutes / 60) + double(minutes % 60) / 100.0;
    return days < 0 ? -v : v;
}

} // namespace plantdb
