/*
 * Carries the counted residents forward to another day. Each age today is put together from the
 * counted ages it overlaps, thinned by mortality, plus the births since the count, thinned
 * likewise. The two parts meet at the day of the count, so nobody is counted twice.
 */
#include "generator/italy_cohorts.h"

#include "core/civil_days.h"
#include "generator/italy_births.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double DaysAYear = 365.2425;

// The share of those of age `from` who are alive `years` later.
double survival(const ItalyFigures::Mortality& law, double from, double years) {
    // The Gompertz-Makeham death rate, makeham + gompertz * exp(slope * age), summed over the
    // years lived.
    const double hazard = law.makeham * years +
                          law.gompertz / law.slope *
                              (std::exp(law.slope * (from + years)) - std::exp(law.slope * from));
    return std::exp(-hazard);
}

// Those born from day first to day last, inclusive, by each year's births spread alike over its
// days; the last year listed serves every later one.
double bornBetween(const std::vector<ItalyFigures::Births>& births, bool female, std::int32_t first,
                   std::int32_t last) {
    double born = 0;
    while (first <= last) {
        const int year = CivilFromDays(first).year;
        const std::int32_t yearEnd = DaysFromCivil(year, 12, 31);
        const std::int32_t to = std::min(last, yearEnd);
        // Searching from the back finds the latest listed year not after this one, which needs the
        // births in rising order of year.
        auto listed = std::find_if(births.rbegin(), births.rend(),
                                   [year](const auto& b) { return b.year <= year; });
        // A year before the first listed one takes the first; the list must not be empty.
        if (listed == births.rend())
            listed = std::prev(births.rend());
        const double days = double(yearEnd - DaysFromCivil(year, 1, 1) + 1);
        born += double(female ? listed->girls : listed->boys) * double(to - first + 1) / days;
        first = to + 1;
    }
    return born;
}

} // namespace

ResidentsByAge residentsOn(const ItalyFigures& figures, std::int32_t today) {
    ResidentsByAge residents{figures.men, figures.women};
    const double years = double(today - figures.countedOn) / DaysAYear;
    if (figures.births.empty() || figures.mortality.size() != 2 || years <= 0)
        return residents;
    for (const bool female : {false, true}) {
        const std::vector<std::uint32_t>& counted = female ? figures.women : figures.men;
        const ItalyFigures::Mortality& law = figures.mortality[female ? 1 : 0];
        // Results go into the copy while the counts are read from figures, so an age already
        // written never feeds a later one.
        std::vector<std::uint32_t>& now = female ? residents.women : residents.men;
        const int ages = static_cast<int>(counted.size());
        for (int age = 0; age < ages; ++age) {
            // Of age `age` today: of ages from `younger` to `younger + 1` when counted.
            const double younger = age - years;
            double alive = 0;
            // For age 30 and 5.4 years, younger is 24.6: 0.4 of those counted at 24 and 0.6 of
            // those counted at 25.
            const int first = static_cast<int>(std::floor(younger));
            // Ages below 0 had not been born at the count; the births below supply them.
            for (int counted_age = std::max(first, 0); counted_age <= first + 1; ++counted_age) {
                if (counted_age >= ages)
                    break;
                const double part = std::min(younger + 1, double(counted_age + 1)) -
                                    std::max(younger, double(counted_age));
                if (part > 0)
                    alive += part * counted[static_cast<std::size_t>(counted_age)] *
                             survival(law, counted_age + 0.5, years);
            }
            // Born since the count.
            const std::int32_t from =
                std::max(yearsBefore(today, age + 1) + 1, figures.countedOn + 1);
            const std::int32_t to = yearsBefore(today, age);
            // An age wholly born before the count has from after to and gets no births.
            if (from <= to)
                alive +=
                    bornBetween(figures.births, female, from, to) * survival(law, 0, age + 0.5);
            now[static_cast<std::size_t>(age)] = static_cast<std::uint32_t>(std::llround(alive));
        }
    }
    return residents;
}
