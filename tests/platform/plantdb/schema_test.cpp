// The embedded plant database's tables are those of the site's Oracle DDL (oracle/02_tables.sql):
// every table and index the DDL creates exists under its SQLite name, with the DDL's declared
// types, keys and references, and nothing of the grants.

#include "plantdb_fixture.h"

#include "platform/plantdb/schema.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace plantdb::test {
namespace {

// The names the DDL creates, read independently of the schema's own reading: "CREATE TABLE
// S.T" and "CREATE INDEX S.I", as S__T and S__I.
std::set<std::string> ddlNames(const char* kind)
{
    QFile f(QStringLiteral(PLANTDB_ORACLE_DIR "/02_tables.sql"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QRegularExpression create(QStringLiteral("^CREATE %1 (\\w+)\\.(\\w+)").arg(QLatin1String(kind)),
                                    QRegularExpression::MultilineOption);
    std::set<std::string> out;
    for (auto it = create.globalMatch(QString::fromUtf8(f.readAll())); it.hasNext();) {
        const auto m = it.next();
        out.insert((m.captured(1) + QStringLiteral("__") + m.captured(2)).toStdString());
    }
    return out;
}

std::set<std::string> asSet(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

TEST(PlantSchema, TheEmbeddedTablesAreTheSiteDdls)
{
    QTemporaryDir dir;
    const RawDb db(dir.filePath(QStringLiteral("schema.db")));
    createSchema(db.get());

    const auto tables = ddlNames("TABLE");
    ASSERT_EQ(tables.size(), 19u);
    EXPECT_EQ(asSet(db.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'TAVRO%'")), tables);
    const auto indexes = ddlNames("INDEX");
    EXPECT_EQ(asSet(db.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL")), indexes);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM DUAL"), "1");

    // column -> declared type|not null|primary key, as PRAGMA table_info reports them
    const struct {
        const char* table;
        const char* column;
        const char* expected;
    } columns[] = {
        {"TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM", "VALOR_PH", "NUMBER(4,2)|0|0"},
        {"TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM", "ID_HISTORICO_ABERTURA_CAMARA_ITEM", "NUMBER|1|1"},
        {"TAVRO_PEC__REGISTRO_ABATE", "RESULTADO_CLASSIFICACAO", "VARCHAR2(2)|0|0"},
        {"TAVRO_PEC__HISTORICO_ABERTURA_CAMARA", "DATA_ABATE", "DATE|1|0"},
        {"TAVRO_FIS__EMPRESA", "LOGOTIPO", "BLOB|0|0"},
        {"TAVRO__USUARIO_EMPRESA", "CODIGO_EMPRESA", "NUMBER(4)|1|2"},
    };
    for (const auto& c : columns)
        EXPECT_EQ(db.value(std::string("SELECT type, \"notnull\", pk FROM pragma_table_info('") + c.table +
                           "') WHERE name = '" + c.column + "'"),
                  c.expected)
            << c.table << '.' << c.column;
    EXPECT_EQ(db.value("SELECT \"table\" || '.' || \"to\" FROM pragma_foreign_key_list('TAVRO_PEC__REGISTRO_ABATE') "
                       "WHERE \"from\" = 'PROCEDENCIA_PH_B'"),
              "TAVRO_PEC__DESTINO_ABATE.ID_DESTINO_ABATE");
}

} // namespace
} // namespace plantdb::test
