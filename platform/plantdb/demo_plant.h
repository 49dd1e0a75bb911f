#pragma once
// The demo plant: a realistic slaughter day (and the day before it, smaller) of a meat plant
// with two companies the user may see, built from a seed. The same options give the same rows.

#include <QDate>
#include <QString>

#include <cstdint>

struct sqlite3;

namespace plantdb {

// The longest period the demo generator builds.
inline constexpr int kMaxDemoDays = 366;

// The slaughter days the demo generator accepts: the plant's day count and the report's date
// arithmetic (the day before, the days after, hours and minutes) stay well inside their ranges.
inline const QDate kFirstDemoDate{1901, 1, 1};
inline const QDate kLastDemoDate{2199, 12, 31};

struct DemoOptions {
    int heads = 1500; // animals slaughtered on the day, both companies together
    QDate date;       // the slaughter day; invalid: today
    // 0: the day and the working day before it (a tenth of the heads). N > 0: N consecutive
    // days ending at `date`, `heads` each, with raisers whose dark-cutting tendency differs
    // (some steadily worse, one worsening over the period) and a day or two out of the ordinary.
    int days = 0;
    std::uint64_t seed = 1;
    QString rolePassword; // empty: the role password setting (settings.h)
};

// What was built, for messages and tests.
struct DemoSummary {
    QDate date;
    int companies = 0;
    int carcasses = 0; // both days
    int halfCarcasses = 0;
    int chamberOpenings = 0;
};

// Fills an empty database: schema, catalogues and the two days. Runs in one transaction;
// throws std::runtime_error on failure (nothing is left half written).
DemoSummary populateDemoPlant(sqlite3* db, const DemoOptions& options);

// Builds a new database file. Writes a temporary file beside `path` and moves it into place
// when complete; an existing file is replaced only when `overwrite` is true.
DemoSummary buildDemoPlant(const QString& path, const DemoOptions& options, bool overwrite = false);

// The company logos of the demo: a 24-bit Windows BMP picture.
QByteArray demoLogoBmp(int company);

// The 8-byte prefix some plant systems store before a BMP: 16-bit 1, 16-bit 0x0100, and the
// 32-bit count of the bytes that follow (little-endian).
QByteArray withLogoPrefix(const QByteArray& bmp);

} // namespace plantdb
