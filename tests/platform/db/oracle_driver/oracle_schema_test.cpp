// The Oracle DDL a site runs to make a test schema declares exactly the tables and indexes of
// the embedded plant database: same names (SCHEMA.TABLE for SCHEMA__TABLE), columns, types,
// keys and constraints.

#include "platform/plantdb/schema.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString normalized(QString ddl)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return ddl.replace(blanks, QStringLiteral(" ")).trimmed();
}

TEST(OraclePlantSchema, TheSiteDdlMirrorsTheEmbeddedSchema)
{
    static const QRegularExpression qualified(QStringLiteral("\\b([A-Z_]+?)__([A-Z_]+)\\b"));
    QStringList embedded;
    for (QString s : plantdb::schemaStatements()) {
        if (!s.startsWith(QLatin1String("CREATE TABLE TAVRO")) && !s.startsWith(QLatin1String("CREATE INDEX TAVRO")))
            continue; // DUAL and the role table are the server's own
        s.replace(qualified, QStringLiteral("\\1.\\2"));
        embedded << normalized(s);
    }
    ASSERT_GT(embedded.size(), 19);

    QFile f(QStringLiteral(PLANTDB_ORACLE_DIR "/02_tables.sql"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList site;
    for (const QString& statement : QString::fromUtf8(f.readAll()).split(u';')) {
        QStringList lines;
        for (const QString& line : statement.split(u'\n')) {
            if (!line.trimmed().startsWith(QLatin1String("--")))
                lines << line;
        }
        const QString s = normalized(lines.join(u'\n'));
        if (s.startsWith(QLatin1String("CREATE ")))
            site << s;
    }
    EXPECT_EQ(site.join(u'\n').toStdString(), embedded.join(u'\n').toStdString());
}

} // namespace
