// The Oracle driver on a machine without Oracle's client library: opening a session, through
// the driver, a connection and the data module, fails with the one clear message (what to
// install, how to point to it), as a connection error, without the password, and again the
// same way on the next attempt. The client folder is pointed at an empty folder, so the test
// holds on machines that do have a client installed elsewhere.

#include "data/U_Global_Library.h"
#include "platform/db/connection.h"
#include "platform/db/oracle_driver/oracle_driver.h"
#include "platform/db/oracle_driver/oracle_mapping.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace db;

namespace {

const QString kPassword = u"Senha7x"_qs;

void expectMissingClient(const DatabaseError& e)
{
    const std::string m = e.message().toStdString();
    EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection) << m;
    EXPECT_TRUE(e.message().startsWith(u"Biblioteca cliente da Oracle não encontrada"_qs)) << m;
    EXPECT_TRUE(e.message().contains(u"Oracle Instant Client"_qs)) << m;
    EXPECT_TRUE(e.message().contains(u"R10_ORACLE_CLIENT_DIR"_qs)) << m;
    EXPECT_TRUE(e.message().contains(u"LD_LIBRARY_PATH"_qs)) << m;
    EXPECT_TRUE(e.message().contains(u"libclntsh"_qs)) << m;
    EXPECT_FALSE(e.message().contains(kPassword)) << m;
}

class OracleWithoutClient : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(emptyDir.isValid()); }
    ConnectionParams params() const { return {{QString::fromLatin1(oracle_driver::kClientDirParam), emptyDir.path()}}; }
    QTemporaryDir emptyDir;
};

TEST_F(OracleWithoutClient, OpeningFailsWithTheOneClearMessageEveryTime)
{
    oracle_driver::OracleDriver driver;
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            driver.open(u"plantdb.example.com:1521/PLANTA"_qs, u"TAVRO_ADM"_qs, kPassword, params());
            FAIL() << "a session opened without a client library";
        } catch (const DatabaseError& e) {
            expectMissingClient(e);
        }
    }
}

TEST_F(OracleWithoutClient, TheDataModuleFindsTheDriverByTheSettingsNameAndReportsTheMessage)
{
    TConfiguracaoLibrary config;
    config.Driver = u"Ora"_qs;
    config.Database = u"PLANTA"_qs;
    config.UserName = u"TAVRO_ADM"_qs;
    config.Password = kPassword;
    config.SenhaRole = u"ROLEPASSWORD29"_qs;
    TGlobal_Library dm(config);
    EXPECT_EQ(DriverRegistry::find(u"ora"_qs), oracle_driver::registerDriver()); // the data module registered it
    dm.DBXConnection.setParam(QString::fromLatin1(oracle_driver::kClientDirParam), emptyDir.path());
    try {
        dm.DBXConnection.open();
        FAIL() << "the main connection opened without a client library";
    } catch (const DatabaseError& e) {
        expectMissingClient(e);
        EXPECT_FALSE(e.message().contains(config.SenhaRole));
    }
    EXPECT_FALSE(dm.DBXConnection.isOpen());
}

TEST(OracleDriver, AConnectIdentifierIsRequired)
{
    oracle_driver::OracleDriver driver;
    try {
        driver.open(u"  "_qs, u"TAVRO"_qs, kPassword, {});
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection);
    }
}

} // namespace

namespace {

// r10 sql and r10 pdf reach Oracle through the library's settings: with the Oracle driver
// named there and no client library, both stop with the message and a failure exit code.
TEST_F(OracleWithoutClient, TheCommandsReachOracleThroughTheSettings)
{
    const QString r10 = QStringLiteral(R10_PROGRAM);
    ASSERT_TRUE(QFileInfo(r10).isExecutable()) << r10.toStdString();
    QTemporaryDir work;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"R10_DB_DRIVER"_qs, u"Ora"_qs);
    env.insert(u"R10_DB_NAME"_qs, u"plantdb.example.com:1521/PLANTA"_qs);
    env.insert(u"R10_DB_USER"_qs, u"TAVRO_ADM"_qs);
    env.insert(u"R10_DB_PASSWORD"_qs, kPassword);
    env.insert(u"R10_ORACLE_CLIENT_DIR"_qs, emptyDir.path());
    // No settings file but the environment's: none named, none in the user's folder.
    env.remove(u"R10_SETTINGS"_qs);
    env.insert(u"XDG_CONFIG_HOME"_qs, work.path());
    const QStringList commands[] = {
        {u"sql"_qs, u"SELECT 1 FROM DUAL"_qs},
        {u"pdf"_qs, u"-o"_qs, work.filePath(u"R10.pdf"_qs)},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(work.path());
        p.start(r10, args);
        ASSERT_TRUE(p.waitForFinished(60000)) << "still running after 60 s; its standard error so far:\n"
                                              << p.readAllStandardError().toStdString();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_NE(p.exitCode(), 0);
        EXPECT_TRUE(err.contains(u"Biblioteca cliente da Oracle não encontrada"_qs)) << err.toStdString();
        EXPECT_TRUE(err.contains(u"R10_ORACLE_CLIENT_DIR"_qs)) << err.toStdString();
        EXPECT_FALSE(err.contains(kPassword)) << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work.filePath(u"R10.pdf"_qs)));
    }
}

} // namespace
