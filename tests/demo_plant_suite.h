#pragma once
// A demo plant database built once for a whole test suite, in a temporary folder the suite keeps
// until its last test has run. A suite derives from DemoPlantSuite<Suite> and says which day it
// wants in a public static demoOptions(); its tests open demoPlantFile(), and may put files of
// their own beside it (suiteFile). Building the day once keeps each test to its own work.

#include "platform/plantdb/demo_plant.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace teste {

template <class Suite> class DemoPlantSuite : public ::testing::Test {
public:
    static void SetUpTestSuite()
    {
        s_dir = std::make_unique<QTemporaryDir>();
        s_summary = plantdb::buildDemoPlant(demoPlantFile(), Suite::demoOptions());
    }
    static void TearDownTestSuite() { s_dir.reset(); }

    static QString demoPlantFile() { return suiteFile(QStringLiteral("plant.db")); }
    static QString suiteFile(const QString& name) { return s_dir->filePath(name); }
    static QString suiteFolder() { return s_dir->path(); }
    static const plantdb::DemoSummary& demoSummary() { return s_summary; }

private:
    static inline std::unique_ptr<QTemporaryDir> s_dir;
    static inline plantdb::DemoSummary s_summary;
};

} // namespace teste
