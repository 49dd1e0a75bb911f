// Test main shared by every test binary: a QApplication exists for the whole run, on the
// offscreen platform when there is no display (test discovery runs binaries without the
// test environment, so the variable is set here too). Listing the tests (CTest's discovery)
// runs none and needs no application: without one Qt has nothing to say about the display or
// the runtime folder, so the listing is all the binary prints.
#include <QApplication>
#include <QLocale>

#include <cstring>
#include <memory>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    bool listOnly = false;
    for (int i = 1; i < argc; ++i)
        listOnly = listOnly || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    std::unique_ptr<QApplication> app;
    if (!listOnly)
        app = std::make_unique<QApplication>(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
