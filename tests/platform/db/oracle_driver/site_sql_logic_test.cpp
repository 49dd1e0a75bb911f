// The site suite: the SQL logic files the embedded database passes, run on a real Oracle
// through the Oracle driver, so that a plant's test database shows the library's statements
// giving the rows the embedded database gives.
//
// The database is named by R10_ORACLE_DSN (connect identifier), R10_ORACLE_USER and
// R10_ORACLE_PASSWORD; without them every file reports itself skipped, with the reason. The
// test database is made with platform/plantdb/oracle/*.sql and site/fixture.sql (the fixture's
// rows and the stand-in server routines the files expect). The role password comes from the
// library's own setting (R10_TAVRO_USER_PASSWORD or Database/RolePassword) and replaces the
// fixture's placeholder "segredo". An expected error given by the embedded database's own
// message (not an ORA code) accepts any error from the server.

#include "data/Configuracao.h"
#include "platform/db/connection.h"
#include "platform/db/date_time.h"
#include "platform/db/oracle_driver/oracle_driver.h"
#include "tests/platform/db/oracle_dialect/sql_logic_file.h"

#include <QDir>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <optional>

using namespace oracle_test;

namespace {

struct Site {
    QString dsn, user, password;
};

std::optional<Site> site()
{
    Site s{qEnvironmentVariable("R10_ORACLE_DSN"), qEnvironmentVariable("R10_ORACLE_USER"),
           qEnvironmentVariable("R10_ORACLE_PASSWORD")};
    if (s.dsn.isEmpty() || s.user.isEmpty() || s.password.isEmpty())
        return std::nullopt;
    return s;
}

db::Variant bindValue(const Bind& b)
{
    switch (b.kind) {
    case Bind::Int:
        return db::Variant::fromInt64(b.value.toLongLong());
    case Bind::Float:
        return db::Variant::fromDouble(b.value.toDouble());
    case Bind::Text:
        return db::Variant::fromString(b.value);
    case Bind::Date:
        return db::Variant::fromString(b.value); // text the server reads with its date format
    case Bind::DayCount:
        return db::Variant::fromDate(b.value.toDouble());
    case Bind::Null:
        break;
    }
    return db::Variant::null();
}

// A value as the embedded database's test prints it: whole numbers plainly, other numbers with
// 15 significant digits, dates as the ISO text it stores, blobs by size.
QString valueText(const db::Variant& v)
{
    switch (v.type()) {
    case db::VarType::Null:
    case db::VarType::Empty:
        return QStringLiteral("NULL");
    case db::VarType::Date:
        return db::isoTextFromDayCount(v.toDate());
    case db::VarType::Bytes:
        return QStringLiteral("<blob %1>").arg(v.toBytes().size());
    case db::VarType::Single:
    case db::VarType::Double:
    case db::VarType::Currency:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        break;
    }
    return v.isInteger() ? QString::number(v.toInt64()) : v.toText();
}

class SiteSqlLogic : public ::testing::TestWithParam<std::string> { };

TEST_P(SiteSqlLogic, File)
{
    const std::optional<Site> s = site();
    if (!s)
        GTEST_SKIP() << "no site Oracle database: set R10_ORACLE_DSN, R10_ORACLE_USER and R10_ORACLE_PASSWORD "
                        "to a test database made with platform/plantdb/oracle and "
                        "tests/platform/db/oracle_driver/site/fixture.sql";

    const QString rolePassword = TConfiguracaoLibrary::Carrega().SenhaRole;
    static const QRegularExpression placeholder(QStringLiteral("(IDENTIFIED\\s+BY\\s+)segredo\\b"),
                                                QRegularExpression::CaseInsensitiveOption);

    db::Connection c(QStringLiteral("site"));
    c.setDriver(db::oracle_driver::registerDriver());
    c.setDatabase(s->dsn);
    c.setUserName(s->user);
    c.setPassword(s->password);
    c.setFetchRows(300);
    ASSERT_NO_THROW(c.open()) << "cannot open " << s->dsn.toStdString();

    // The text as the site runs it: the fixture's role password placeholder replaced.
    const auto siteText = [&](QString text) { return text.replace(placeholder, QStringLiteral("\\1") + rolePassword); };
    const auto siteBinds = [](const std::vector<Bind>& binds) {
        std::vector<db::Binding> out;
        for (const Bind& bind : binds)
            out.push_back({bind.name, bindValue(bind)});
        return out;
    };
    SqlLogicDatabase oracle;
    oracle.sqlite = [](const QString&) { ADD_FAILURE() << "a raw SQLite block cannot run on Oracle"; };
    oracle.statement = [&](const QString& text, const std::vector<Bind>& binds) {
        c.run(siteText(text), siteBinds(binds));
        return QString();
    };
    oracle.query = [&](const QString& text, const std::vector<Bind>& binds) {
        auto r = c.run(siteText(text), siteBinds(binds));
        QueryRows out;
        for (const db::ColumnInfo& col : r.statement->columns())
            out.columns << col.name;
        std::vector<db::Variant> row;
        while (r.statement->fetch(row)) {
            QStringList values;
            for (const db::Variant& v : row)
                values << valueText(v);
            out.rows << values.join(u'|');
        }
        return out;
    };
    // An error the files give by the embedded database's own message (not an ORA code) accepts
    // any error from the server.
    oracle.errorMatches = [](const QString& want, const QString& message) {
        return !want.startsWith(QLatin1String("ORA-")) || message.contains(want);
    };
    const QString file = QString::fromStdString(GetParam());
    runSqlLogicFile(QStringLiteral(ORACLE_SQL_TEST_DIR "/") + file, file, oracle);
}

INSTANTIATE_TEST_SUITE_P(Files, SiteSqlLogic, ::testing::ValuesIn(sqlLogicFiles(QStringLiteral(ORACLE_SQL_TEST_DIR))),
                         sqlLogicTestName);

} // namespace
