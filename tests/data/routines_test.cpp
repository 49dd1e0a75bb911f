// The server routines on a recording driver: the exact statements and bindings, the column each
// value kind goes to, refused kinds that send nothing, logos that never fail, and statement
// objects released when a statement fails.
#include "data/RotinasServidor.h"
#include "data/U_Global_Library.h"
#include "plantdb_fixture.h"
#include "recording_driver.h"

#include <gtest/gtest.h>

#include <QBuffer>

namespace {

// Each test gets a fresh module wired to a recording driver that shares one log with the test, so
// the test can read back every statement the routines sent. The routines take no module argument,
// so SetUp also points the global Global_Library at this module.
class Routines : public ::testing::Test {
protected:
    void SetUp() override
    {
        TConfiguracaoLibrary c;
        c.Driver = QStringLiteral("Recording");
        c.SenhaRole = QStringLiteral("ROLE");
        dm = std::make_unique<TGlobal_Library>(c);
        dm->DBXConnection.setDriver(std::make_shared<rec::Driver>(log));
        dm->setePDVOFFLine(true); // no set-up statements in the record
        Global_Library = dm.get();
    }
    void TearDown() override { dm.reset(); }

    // The last statement executed; call it only after something was sent, because back() on an
    // empty vector is undefined.
    const rec::Sent& ultimo() const { return log->sent.back(); }

    // Held by the test, the driver, its sessions and its statements alike, so the test still reads
    // the counts of statements left alive after a routine returns or throws.
    std::shared_ptr<rec::Log> log = std::make_shared<rec::Log>();
    std::unique_ptr<TGlobal_Library> dm;
};

// Encodes a 4x3 image of one colour as BMP bytes in memory; the logo test expects a decoded logo
// to have exactly these dimensions.
QByteArray bmpPequeno()
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(qRgb(10, 200, 30));
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return b;
}

// Builds the answer the logo query receives: one column named LOGOTIPO typed Blob, and a single
// row holding v.
rec::Answer respostaLogo(const db::Variant& v)
{
    rec::Answer a;
    db::ColumnInfo col;
    col.name = "LOGOTIPO";
    col.type = db::SourceType::Blob;
    a.columns = {col};
    a.rows = {{v}};
    return a;
}

} // namespace

TEST_F(Routines, InsertChoosesTheColumnByKind)
{
    struct Caso {
        db::Variant valor;
        const char* coluna; // null: refused
    };
    // The expected column text keeps the routine's spacing: DATA closes with ")" at once, while
    // NUMERO and CARACTER keep a trailing space, so the exact string compare catches any change to
    // the template.
    const Caso casos[] = {
        {db::Variant::fromInt16(-7), "NUMERO ) "},
        {db::Variant::fromInt32(123456), "NUMERO ) "},
        {db::Variant::fromSingle(1.5f), "NUMERO ) "},
        {db::Variant::fromDouble(9876543210.0), "NUMERO ) "},
        {db::Variant::fromCurrency(12.3456), "NUMERO ) "},
        {db::Variant::fromByte(200), "NUMERO ) "},
        {db::Variant::fromDate(46000.5), "DATA )"},
        {db::Variant::fromAnsiString("ABC"), "CARACTER ) "},
        {db::Variant::fromString(QString::fromUtf8("AÇÃO")), "CARACTER ) "},
        {db::Variant(), nullptr},
        {db::Variant::null(), nullptr},
        {db::Variant::fromOleStr("x"), nullptr},
        {db::Variant::fromBool(true), nullptr},
        {db::Variant::fromInt8(1), nullptr},
        {db::Variant::fromUInt16(1), nullptr},
        {db::Variant::fromUInt32(1), nullptr},
        {db::Variant::fromInt64(1), nullptr},
        {db::Variant::fromUInt64(1), nullptr},
        {db::Variant::fromBytes("\x01\x02"), nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.typeName());
        // Both counters are reset for each case, so a refused kind has to show that it prepared
        // nothing, and not merely that it added nothing to earlier cases.
        log->sent.clear();
        dm->DBXConnection.resetStatementCount();
        if (!c.coluna) {
            try {
                InsertClausulaIn(3, c.valor);
                ADD_FAILURE() << "accepted";
            } catch (const ETipoDadoInvalido& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), QString::fromUtf8("Tipo de dado inválido!"));
            }
            EXPECT_TRUE(log->sent.empty());
            // A statement count of zero shows the refusal happens before the connection prepares
            // any statement, not only before it executes one.
            EXPECT_EQ(dm->DBXConnection.statementCount(), 0);
            continue;
        }
        InsertClausulaIn(3, c.valor);
        ASSERT_EQ(log->sent.size(), 1u);
        // The column text fills %1 inside the fixed template. For example, an Int32 gives "... (
        // CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )".
        EXPECT_EQ(ultimo().sql,
                  QStringLiteral("INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , \n%1\nVALUES ( :CHAVE , :DADOS )")
                      .arg(QString::fromLatin1(c.coluna)));
        ASSERT_NE(ultimo().binding("CHAVE"), nullptr);
        // The key is bound as Int32 whatever the kind of the data value.
        EXPECT_EQ(ultimo().binding("CHAVE")->type(), db::VarType::Int32);
        EXPECT_EQ(ultimo().binding("CHAVE")->toInt64(), 3);
        ASSERT_NE(ultimo().binding("DADOS"), nullptr);
        // Values are compared as text, so a Currency of 12.3456 or a Single of 1.5 must reach the
        // driver with the same text it started with.
        EXPECT_EQ(ultimo().binding("DADOS")->toText(), c.valor.toText());
    }
}

// With no module, a refused kind still raises ETipoDadoInvalido, so the kind check runs before the
// module is looked up; an accepted kind then fails with DatabaseError.
TEST_F(Routines, RefusedKindNeedsNoModule)
{
    Global_Library = nullptr;
    EXPECT_THROW(InsertClausulaIn(1, db::Variant::fromBool(false)), ETipoDadoInvalido);
    EXPECT_THROW(InsertClausulaIn(1, db::Variant::fromInt32(1)), db::DatabaseError);
}

TEST_F(Routines, DeleteAndClockStatements)
{
    // The binding is looked up case-insensitively, so "chave" below matches the ":Chave" in the
    // statement.
    DeleteClausulaIn(8);
    EXPECT_EQ(ultimo().sql, "DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave");
    EXPECT_EQ(ultimo().binding("chave")->type(), db::VarType::Int32);
    EXPECT_EQ(ultimo().binding("chave")->toInt64(), 8);

    rec::Answer a;
    db::ColumnInfo col;
    col.name = "Data";
    col.type = db::SourceType::DateTime;
    a.columns = {col};
    a.rows = {{db::Variant::fromDate(46088.75)}};
    // Any statement containing SYSDATE gets this one-row answer, and the routine must return the
    // fetched day count unchanged.
    log->answers["SYSDATE"] = a;
    EXPECT_DOUBLE_EQ(GetDataHoraServidor(), 46088.75);
    EXPECT_EQ(ultimo().sql, "SELECT SYSDATE AS \"Data\" FROM DUAL");
    // Zero live statements shows the SELECT's statement object was released once the value was
    // read.
    EXPECT_EQ(log->liveStatements, 0);
}

TEST_F(Routines, LogoFromTheCompanyRowOrNothing)
{
    const QByteArray bmp = bmpPequeno();
    struct Caso {
        const char* nome;
        std::optional<db::Variant> coluna; // nothing: no row
        bool imagem;
    };
    // The plain BMP and the same BMP behind the 8-byte prefix must both decode to the 4x3 image.
    // Null, no row, a short garbage BM block and empty bytes each give no image rather than an
    // exception.
    const Caso casos[] = {
        {"plain BMP", db::Variant::fromBytes(bmp), true},
        {"prefixed BMP", db::Variant::fromBytes(plantdb_fixture::prefixo(bmp)), true},
        {"null", db::Variant::null(), false},
        {"no row", std::nullopt, false},
        {"garbage", db::Variant::fromBytes(QByteArray("BM\x10\x00garbage", 11)), false},
        {"empty", db::Variant::fromBytes(QByteArray()), false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // value_or only supplies a placeholder to build the answer; in the no-row case the row is
        // then dropped, so the query fetches nothing.
        rec::Answer a = respostaLogo(c.coluna.value_or(db::Variant()));
        if (!c.coluna)
            a.rows.clear();
        // Assigning the same key replaces the previous case's answer.
        log->answers["LOGOTIPO"] = a;
        const auto img = GetLogotipoEmpresa();
        EXPECT_EQ(img.has_value(), c.imagem);
        if (img) {
            EXPECT_EQ(img->size(), QSize(4, 3));
        }
        EXPECT_EQ(ultimo().sql,
                  "SELECT LOGOTIPO FROM TAVRO_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA");
    }
    // A failing statement or a missing module gives nothing, silently.
    log->failText = "LOGOTIPO";
    // failText makes the logo statement throw inside the driver; GetLogotipoEmpresa still returns
    // nothing instead of throwing, and the statement is still freed.
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
    EXPECT_EQ(log->liveStatements, 0);
    Global_Library = nullptr;
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
}

TEST_F(Routines, FailingStatementsReleaseTheirStatementObject)
{
    const std::function<void()> rotinas[] = {
        [] { DeleteClausulaIn(2); },
        [] { InsertClausulaIn(2, db::Variant::fromInt32(5)); },
        [] { (void)GetDataHoraServidor(); },
    };
    for (size_t i = 0; i < std::size(rotinas); ++i) {
        SCOPED_TRACE(i);
        // Inside the driver, after the statement object exists.
        log->failText = "TAVRO.CLAUSULA_IN";
        log->failMessage = "ORA-00942: table or view does not exist";
        // The delete and the insert both name TAVRO.CLAUSULA_IN, but the clock query is matched
        // only by SYSDATE, so case 2 overrides failText.
        if (i == 2)
            log->failText = "SYSDATE";
        EXPECT_THROW(rotinas[i](), db::DatabaseError);
        EXPECT_EQ(log->liveStatements, 0);
        log->failText.clear();
        // Injected before the driver is reached.
        dm->DBXConnection.setFaultInjection(db::FaultInjection{.failNth = 1});
        EXPECT_THROW(rotinas[i](), db::DatabaseError);
        dm->DBXConnection.setFaultInjection(std::nullopt);
        EXPECT_EQ(log->liveStatements, 0);
    }
    // Under an injected fault the logo read also returns nothing instead of throwing.
    dm->DBXConnection.setFaultInjection(db::FaultInjection{.failNth = 1});
    EXPECT_FALSE(GetLogotipoEmpresa().has_value());
}
