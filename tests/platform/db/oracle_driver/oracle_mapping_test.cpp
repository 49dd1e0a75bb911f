// The Oracle driver's rules that need no server: bind placeholders, statement texts, the type
// mapping of result columns (through the data module's own mapping rules), values in and out,
// and the translation of ODPI-C errors.

#include "data/U_Global_Library.h"
#include "platform/db/date_time.h"
#include "platform/db/oracle_driver/oracle_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace db;
using namespace db::oracle_driver;

namespace {

// bindNames returns the distinct placeholders in order of first use. It ignores colons inside
// string literals, q-quoted and nq-quoted texts, quoted identifiers, comments, format masks and
// the := assignment. Names may be digits or hold $ and #.
TEST(OracleBindNames, PlaceholdersOutsideLiteralsCommentsAndAssignments)
{
    const struct {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )", {u"CHAVE"_qs, u"DADOS"_qs}},
        {"BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;", {u"empresa"_qs}},
        // one name used twice in any letter case is one placeholder, spelled as first written
        {"SELECT 1 FROM T WHERE A = :Linha OR B = :LINHA OR C = :linha", {u"Linha"_qs}},
        {"SELECT TO_CHAR(D, 'HH24:MI:SS') X, ':nao' Y FROM T -- :comentario\n WHERE /* :bloco */ A = :a", {u"a"_qs}},
        {"SELECT 'it''s :x' FROM DUAL WHERE Z = :Z2$#", {u"Z2$#"_qs}},
        {"SELECT q'[it's :x]', nq'{:y}' FROM DUAL WHERE Z = :z", {u"z"_qs}},
        {"SELECT \"A:B\" FROM T WHERE C = :1 AND D = :2", {u"1"_qs, u"2"_qs}},
        {"DECLARE x NUMBER; BEGIN x := :val; :saida := x; END;", {u"val"_qs, u"saida"_qs}},
        {"SELECT SYSDATE \"Data\" FROM DUAL", {}},
        // a name that merely holds a q before a quote is not an alternative quote
        {"SELECT * FROM T WHERE seq'x' = :k", {u"k"_qs}},
    };
    // Compared as QStringList, so the order and spelling of the names both matter.
    for (const auto& c : cases)
        EXPECT_EQ(bindNames(QString::fromUtf8(c.sql)), c.names) << c.sql;

    // findBind matches names regardless of letter case and returns the index of the match, or -1
    // when none matches.
    const QStringList names = {u"CHAVE"_qs, u"Dados"_qs};
    EXPECT_EQ(findBind(names, u"chave"_qs), 0);
    EXPECT_EQ(findBind(names, u"DADOS"_qs), 1);
    EXPECT_EQ(findBind(names, u"outro"_qs), -1);
}

// statementText trims surrounding whitespace. For plain SQL it drops every trailing semicolon,
// even several separated by spaces. Blocks starting with BEGIN or DECLARE, including after leading
// comments, and CREATE ... PACKAGE keep their text unchanged.
TEST(OracleStatementText, SqlLosesTrailingSemicolonsPlsqlKeepsThem)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT 1 FROM DUAL;", "SELECT 1 FROM DUAL"},
        {"  DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave ; ; \n", "DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave"},
        {"BEGIN TAVRO.SET_NLS_PARAMETERS; END;", "BEGIN TAVRO.SET_NLS_PARAMETERS; END;"},
        {"-- set-up\n/* x */ begin null; end;", "-- set-up\n/* x */ begin null; end;"},
        {"DECLARE n NUMBER; BEGIN n := 1; END;", "DECLARE n NUMBER; BEGIN n := 1; END;"},
        {"CREATE OR REPLACE PACKAGE BODY TAVRO.PKG_TAVRO AS END;",
         "CREATE OR REPLACE PACKAGE BODY TAVRO.PKG_TAVRO AS END;"},
        {"CREATE TABLE T (A NUMBER);", "CREATE TABLE T (A NUMBER)"},
        {"SET ROLE TAVRO_USER IDENTIFIED BY Abc123;", "SET ROLE TAVRO_USER IDENTIFIED BY Abc123"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statementText(QString::fromUtf8(c.in)).toStdString(), c.out) << c.in;

    // statementSecrets returns the password after IDENTIFIED BY, without its double quotes and
    // trailing semicolon, so it can be masked in error messages. Statements without one give an
    // empty list.
    EXPECT_EQ(statementSecrets(u"SET ROLE TAVRO_USER IDENTIFIED BY Abc123"_qs), QStringList{u"Abc123"_qs});
    EXPECT_EQ(statementSecrets(u"set role tavro_user identified by \"9xY$\";"_qs), QStringList{u"9xY$"_qs});
    EXPECT_TRUE(statementSecrets(u"SELECT 1 FROM DUAL"_qs).isEmpty());
}

// Zero-initialised, so fields not set here stay 0. clientSizeInBytes assumes up to 4 bytes per
// character. Precision and scale are narrowed to the struct's int16_t and int8_t, and -127 still
// fits the scale.
dpiDataTypeInfo typeInfo(dpiOracleTypeNum t, int precision = 0, int scale = 0, uint32_t chars = 0)
{
    dpiDataTypeInfo i{};
    i.oracleTypeNum = t;
    i.precision = int16_t(precision);
    i.scale = int8_t(scale);
    i.sizeInChars = chars;
    i.clientSizeInBytes = chars * 4;
    return i;
}

TEST(OracleTypeMapping, ColumnsReachTheFieldTypesOfTheDataModulesRules)
{
    // The expected FieldTypes come from the data module's own rules applied to the planned column
    // info, not from the driver alone.
    const auto rules = TGlobal_Library::RegrasMapeamentoTipos();
    // Each case gives the driver's source type, precision and scale, the resulting field type, and
    // the Oracle and native types used to fetch. NUMBER(3,-2) becomes precision 5, scale 0: three
    // digits and two trailing zeros. Whole numbers up to precision 9 fetch as INT64 even when the
    // field is Bcd, while NUMBER(20) fetches as bytes.
    const struct {
        const char* what;
        dpiDataTypeInfo type;
        SourceType source;
        int precision, scale;
        FieldType field;
        dpiOracleTypeNum fetchType;
        dpiNativeTypeNum native;
    } cases[] = {
        {"NUMBER(1)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 1, 0), SourceType::Bcd, 1, 0, FieldType::Int8,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(2)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 2, 0), SourceType::Bcd, 2, 0, FieldType::Int8,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(4)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 4, 0), SourceType::Bcd, 4, 0, FieldType::Int16,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(5)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 5, 0), SourceType::Bcd, 5, 0, FieldType::Int32,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(8)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 8, 0), SourceType::Bcd, 8, 0, FieldType::Int32,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(9)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 9, 0), SourceType::Bcd, 9, 0, FieldType::Bcd,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(3,-2)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 3, -2), SourceType::Bcd, 5, 0, FieldType::Int32,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64},
        {"NUMBER(20)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 20, 0), SourceType::Bcd, 20, 0, FieldType::Bcd,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_BYTES},
        {"NUMBER(5,2)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 5, 2), SourceType::FmtBcd, 5, 2, FieldType::Double,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_DOUBLE},
        {"NUMBER(38,38)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 38, 38), SourceType::FmtBcd, 38, 38, FieldType::Double,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_DOUBLE},
        // no precision (also computed numbers): not a 0-digit whole number, which would be Int8
        {"NUMBER", typeInfo(DPI_ORACLE_TYPE_NUMBER, 0, -127), SourceType::Float, 0, 0, FieldType::Double,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_DOUBLE},
        {"FLOAT(126)", typeInfo(DPI_ORACLE_TYPE_NUMBER, 126, -127), SourceType::Float, 0, 0, FieldType::Double,
         DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_DOUBLE},
        {"BINARY_DOUBLE", typeInfo(DPI_ORACLE_TYPE_NATIVE_DOUBLE), SourceType::Float, 0, 0, FieldType::Double,
         DPI_ORACLE_TYPE_NATIVE_DOUBLE, DPI_NATIVE_TYPE_DOUBLE},
        {"DATE", typeInfo(DPI_ORACLE_TYPE_DATE), SourceType::DateTime, 0, 0, FieldType::TimeStamp, DPI_ORACLE_TYPE_DATE,
         DPI_NATIVE_TYPE_TIMESTAMP},
        {"TIMESTAMP", typeInfo(DPI_ORACLE_TYPE_TIMESTAMP), SourceType::DateTime, 0, 0, FieldType::TimeStamp,
         DPI_ORACLE_TYPE_TIMESTAMP, DPI_NATIVE_TYPE_TIMESTAMP},
        {"VARCHAR2(83)", typeInfo(DPI_ORACLE_TYPE_VARCHAR, 0, 0, 83), SourceType::WideString, 0, 0,
         FieldType::WideString, DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES},
        {"CHAR(1)", typeInfo(DPI_ORACLE_TYPE_CHAR, 0, 0, 1), SourceType::WideString, 0, 0, FieldType::WideString,
         DPI_ORACLE_TYPE_CHAR, DPI_NATIVE_TYPE_BYTES},
        {"CLOB", typeInfo(DPI_ORACLE_TYPE_CLOB), SourceType::WideString, 0, 0, FieldType::WideString,
         DPI_ORACLE_TYPE_LONG_VARCHAR, DPI_NATIVE_TYPE_BYTES},
        {"ROWID", typeInfo(DPI_ORACLE_TYPE_ROWID), SourceType::WideString, 0, 0, FieldType::WideString,
         DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES},
        // the logo: read whole as bytes, not through a LOB locator
        {"BLOB", typeInfo(DPI_ORACLE_TYPE_BLOB), SourceType::Blob, 0, 0, FieldType::Blob, DPI_ORACLE_TYPE_LONG_RAW,
         DPI_NATIVE_TYPE_BYTES},
        {"RAW(16)", typeInfo(DPI_ORACLE_TYPE_RAW, 0, 0, 16), SourceType::Blob, 0, 0, FieldType::Blob,
         DPI_ORACLE_TYPE_RAW, DPI_NATIVE_TYPE_BYTES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ColumnPlan p = planColumn(u"C"_qs, c.type);
        EXPECT_EQ(p.info.type, c.source);
        EXPECT_EQ(p.info.precision, c.precision);
        EXPECT_EQ(p.info.scale, c.scale);
        EXPECT_EQ(mapColumnType(p.info, rules), c.field) << fieldTypeName(mapColumnType(p.info, rules));
        EXPECT_EQ(p.fetchType, c.fetchType);
        EXPECT_EQ(p.nativeType, c.native);
    }
    // The text size is the character count, 83, not the client byte size of 332 set by typeInfo.
    EXPECT_EQ(planColumn(u"C"_qs, typeInfo(DPI_ORACLE_TYPE_VARCHAR, 0, 0, 83)).info.size, 83);

    // An object column cannot be planned. The error is a Usage error that names the column.
    try {
        planColumn(u"OBJ"_qs, typeInfo(DPI_ORACLE_TYPE_OBJECT));
        FAIL() << "an object column was accepted";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Usage);
        EXPECT_TRUE(e.message().contains(u"OBJ"_qs)) << e.message().toStdString();
    }
}

// The dpiData points straight at s with no copy, so s must outlive it. The length comes from
// strlen, so the text cannot hold a zero byte.
dpiData bytesData(const char* s)
{
    dpiData d{};
    d.value.asBytes.ptr = const_cast<char*>(s);
    d.value.asBytes.length = uint32_t(strlen(s));
    return d;
}

TEST(OracleValues, FetchedValuesBecomeTheLayersVariants)
{
    // NUMBER(20) is planned for fetch as bytes, so fromDpi parses its decimal text.
    const ColumnPlan whole = planColumn(u"N"_qs, typeInfo(DPI_ORACLE_TYPE_NUMBER, 20, 0));
    const ColumnPlan text = planColumn(u"T"_qs, typeInfo(DPI_ORACLE_TYPE_VARCHAR, 0, 0, 40));
    const ColumnPlan blob = planColumn(u"B"_qs, typeInfo(DPI_ORACLE_TYPE_BLOB));
    const ColumnPlan date = planColumn(u"D"_qs, typeInfo(DPI_ORACLE_TYPE_DATE));

    dpiData null{};
    null.isNull = 1;
    EXPECT_TRUE(fromDpi(text, DPI_NATIVE_TYPE_BYTES, null).isNull());
    // 13 digits fit in 64 bits and stay an exact integer.
    EXPECT_EQ(fromDpi(whole, DPI_NATIVE_TYPE_BYTES, bytesData("1234567890123")), Variant::fromInt64(1234567890123));
    // 23 digits exceed int64, so the value becomes the nearest double.
    EXPECT_EQ(fromDpi(whole, DPI_NATIVE_TYPE_BYTES, bytesData("12345678901234567890123")),
              Variant::fromDouble(1.2345678901234568e22));
    EXPECT_EQ(fromDpi(text, DPI_NATIVE_TYPE_BYTES, bytesData("Contusão grave")),
              Variant::fromString(u"Contusão grave"_qs));
    // Blob bytes pass through unchanged, not decoded as text.
    EXPECT_EQ(fromDpi(blob, DPI_NATIVE_TYPE_BYTES, bytesData("BM\x01")), Variant::fromBytes(QByteArray("BM\x01")));

    dpiData ts{};
    // Fields are year, month, day, hour, minute, second, then fraction and time-zone offsets, all
    // zero here.
    ts.value.asTimestamp = dpiTimestamp{2026, 12, 14, 10, 30, 15, 0, 0, 0};
    EXPECT_EQ(fromDpi(date, DPI_NATIVE_TYPE_TIMESTAMP, ts),
              Variant::fromDate(*dayCountFromIsoText(u"2026-12-14 10:30:15"_qs)));

    // day counts both ways, the original runtime's rule for days before 30/12/1899 included
    for (const char* iso : {"2026-12-14 10:30:15", "1899-12-30 00:00:00", "1899-12-29 06:00:00", "1500-01-01 23:59:59",
                            "9999-12-31 00:00:00"}) {
        // Each instant goes to a timestamp and back. The day count must survive exactly and the
        // calendar date must match the ISO text, including dates before the day count's zero and
        // year 9999.
        const double dc = *dayCountFromIsoText(QString::fromLatin1(iso));
        const dpiTimestamp t = timestampFromDayCount(dc);
        EXPECT_DOUBLE_EQ(dayCountFromTimestamp(t), dc) << iso;
        EXPECT_EQ(QStringLiteral("%1-%2-%3")
                      .arg(t.year, 4, 10, QLatin1Char('0'))
                      .arg(t.month, 2, 10, QLatin1Char('0'))
                      .arg(t.day, 2, 10, QLatin1Char('0')),
                  QString::fromLatin1(iso).left(10));
    }
    // For a negative count the fraction still runs forward from midnight. For -1.25 the whole part
    // -1 is 29/12/1899 and the 0.25 adds 6 hours, matching the "1899-12-29 06:00:00" case above.
    const dpiTimestamp before = timestampFromDayCount(-1.25);
    EXPECT_EQ(before.day, 29);
    EXPECT_EQ(before.hour, 6);
}

// planBind picks one Oracle and native type and one buffer size to cover every value given for a
// parameter. Nulls fit any family, mixing number and text throws, and adding a fractional number
// switches all of them to decimal text.
TEST(OracleValues, BoundValuesTravelByFamily)
{
    // text is "ção": three characters, five UTF-8 bytes, which is the size expected for the text
    // case. longText is one past 4000 bytes.
    const Variant i32 = Variant::fromInt32(7), i16 = Variant::fromInt16(2), dbl = Variant::fromDouble(5.62),
                  date = Variant::fromDate(46005.5), text = Variant::fromString(u"ção"_qs),
                  empty = Variant::fromString({}), null = Variant::null(),
                  longText = Variant::fromString(QString(4001, u'x')), bytes = Variant::fromBytes("BM");
    const struct {
        const char* what;
        std::vector<const Variant*> values;
        dpiOracleTypeNum type;
        dpiNativeTypeNum native;
        uint32_t size;
    } cases[] = {
        {"whole numbers", {&i32, &i16, &null}, DPI_ORACLE_TYPE_NUMBER, DPI_NATIVE_TYPE_INT64, 0},
        {"whole and fractional numbers as exact decimal text",
         {&i32, &dbl},
         DPI_ORACLE_TYPE_NUMBER,
         DPI_NATIVE_TYPE_BYTES,
         64},
        {"dates", {&date}, DPI_ORACLE_TYPE_DATE, DPI_NATIVE_TYPE_TIMESTAMP, 0},
        {"text sized in UTF-8 bytes", {&text, &empty}, DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, 5},
        {"text beyond 4000 bytes", {&longText}, DPI_ORACLE_TYPE_LONG_VARCHAR, DPI_NATIVE_TYPE_BYTES, 4001},
        {"nulls and empty text only", {&null, &empty}, DPI_ORACLE_TYPE_VARCHAR, DPI_NATIVE_TYPE_BYTES, 1},
        {"bytes", {&bytes}, DPI_ORACLE_TYPE_RAW, DPI_NATIVE_TYPE_BYTES, 2},
    };
    // SCOPED_TRACE labels each case's failures with its description.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BindPlan p = planBind(u"DADOS"_qs, c.values);
        EXPECT_EQ(p.oracleType, c.type);
        EXPECT_EQ(p.nativeType, c.native);
        EXPECT_EQ(p.size, c.size);
    }
    // Whole numbers and text in one parameter cannot share a bind type.
    EXPECT_THROW(planBind(u"DADOS"_qs, {&i32, &text}), DatabaseError);

    // decimalText gives the shortest text that reads back as the same double, using all 17 digits
    // when needed (0.1 + 0.2). Large values use an exponent, and NaN and infinity have no text and
    // throw.
    EXPECT_EQ(decimalText(5.62), "5.62");
    EXPECT_EQ(decimalText(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(decimalText(-3), "-3");
    EXPECT_EQ(decimalText(1e20), "1e+20");
    EXPECT_THROW(decimalText(std::numeric_limits<double>::quiet_NaN()), DatabaseError);
    EXPECT_THROW(decimalText(std::numeric_limits<double>::infinity()), DatabaseError);

    // A single-precision 5.62 gives "5.62", not the longer digits of its widened double value.
    // true gives 1, and the largest unsigned 64-bit value is written exactly.
    EXPECT_EQ(numberText(Variant::fromSingle(5.62f)), "5.62");
    EXPECT_EQ(numberText(Variant::fromBool(true)), "1");
    EXPECT_EQ(numberText(Variant::fromUInt64(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(numberText(Variant::fromCurrency(12.3456)), "12.3456");
    EXPECT_EQ(numberText(Variant::fromDouble(-0.5)), "-0.5");
}

// message points at the caller's text with no copy, so it must stay alive while the dpiErrorInfo
// is used.
dpiErrorInfo errorInfo(int code, const char* message)
{
    dpiErrorInfo e{};
    e.code = code;
    e.message = message;
    e.messageLength = uint32_t(strlen(message));
    return e;
}

TEST(OracleErrors, TranslatedWithCodeKindAndSecretsMasked)
{
    using Kind = DatabaseError::Kind;
    const struct {
        int code;
        const char* message;
        ErrorPlace place;
        Kind kind;
        const char* text;
    } cases[] = {
        {942, "ORA-00942: table or view does not exist", ErrorPlace::Running, Kind::Statement,
         "ORA-00942: table or view does not exist"},
        {1476, "ORA-01476: divisor is equal to zero", ErrorPlace::Running, Kind::Statement,
         "ORA-01476: divisor is equal to zero"},
        // a lost link while running: the connection reconnects once
        {3113, "ORA-03113: end-of-file on communication channel", ErrorPlace::Running, Kind::ConnectionLost,
         "ORA-03113: end-of-file on communication channel"},
        {28, "ORA-00028: your session has been killed", ErrorPlace::Running, Kind::ConnectionLost,
         "ORA-00028: your session has been killed"},
        {0, "DPI-1080: connection was closed by ORA-3113", ErrorPlace::Running, Kind::ConnectionLost,
         "DPI-1080: connection was closed by ORA-3113"},
        {0, "DPI-1010: not connected", ErrorPlace::Running, Kind::ConnectionLost, "DPI-1010: not connected"},
        // while opening, every failure is a connection error
        {12541, "ORA-12541: TNS:no listener", ErrorPlace::Opening, Kind::Connection, "ORA-12541: TNS:no listener"},
        {3113, "ORA-03113: end-of-file on communication channel", ErrorPlace::Opening, Kind::Connection,
         "ORA-03113: end-of-file on communication channel"},
        // a password never survives in the text
        {1979, "ORA-01979: missing or invalid password for role 'TAVRO_USER' (Segredo29)", ErrorPlace::Running,
         Kind::Statement, "ORA-01979: missing or invalid password for role 'TAVRO_USER' (********)"},
    };
    // translateError keeps the code and decides the kind by code and place. A lost link while
    // running is ConnectionLost, and any failure while opening is Connection. Code 0 with a DPI
    // message is matched by its text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Each listed secret found in the message is replaced by eight asterisks whatever its
        // length: Segredo29 has nine characters and becomes ********.
        const DatabaseError e = translateError(errorInfo(c.code, c.message), c.place, {u"Segredo29"_qs, {}});
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.code(), c.code);
        EXPECT_EQ(e.message().toStdString(), c.text);
    }

    // no client library: the one message that says what to install and where to point
    const DatabaseError missing = translateError(
        errorInfo(
            0,
            "DPI-1047: Cannot locate a 64-bit Oracle Client library: \"libclntsh.so: cannot open shared object file: "
            "No such file or directory\". See https://oracle.github.io/odpi/doc/installation.html#linux for help"),
        ErrorPlace::Opening);
    // A client library that cannot be loaded while opening is a Connection error. Its message is
    // missingClientMessage built from the loader's text inside the quotes, without the DPI prefix
    // or the help link.
    EXPECT_EQ(missing.kind(), Kind::Connection);
    EXPECT_EQ(missing.message(),
              missingClientMessage(u"libclntsh.so: cannot open shared object file: No such file or directory"_qs));
}

} // namespace
