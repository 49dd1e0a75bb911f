#pragma once
// The Oracle driver's rules that need no server: which bind placeholders a statement has, the
// text sent for a statement, how a result column's Oracle type is described to the data-access
// layer and fetched, how bound values travel, and how ODPI-C's errors become DatabaseError
// (with the ORA code, the link-loss kind the connection reconnects on, and secrets masked).

#include "platform/db/db_error.h"
#include "platform/db/field_type.h"
#include "platform/db/variant.h"

#include <dpi.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace db::oracle_driver {

// The bind placeholders of a statement (":NAME" or ":1"), each once, spelled as first written
// and without the colon. Literals, quoted identifiers, comments and PL/SQL's ":=" are skipped.
QStringList bindNames(const QString& sql);

// Position of `name` among `names`, compared without regard to letter case; -1 when absent.
int findBind(const QStringList& names, const QString& name);

// A PL/SQL block (BEGIN/DECLARE ...) keeps its final semicolon; SQL statements lose trailing
// semicolons, which Oracle refuses (ORA-00911).
bool isPlsqlBlock(const QString& sql);
QString statementText(const QString& sql);

// The passwords a statement text carries (the word after IDENTIFIED BY, quotes removed).
QStringList statementSecrets(const QString& sql);

// Every occurrence of each non-empty secret replaced by "********".
QString maskSecrets(QString text, const QStringList& secrets);

// How a result column is described and fetched.
struct ColumnPlan {
    ColumnInfo info;
    dpiOracleTypeNum fetchType = DPI_ORACLE_TYPE_VARCHAR;
    dpiNativeTypeNum nativeType = DPI_NATIVE_TYPE_BYTES;
    uint32_t fetchSize = 0; // bytes for text and raw defines; 0 otherwise
};

// NUMBER(p) and NUMBER(p,0) are whole decimals (Bcd), NUMBER(p,s>0) decimals with a fraction
// (FmtBcd), NUMBER without precision, FLOAT and the binary floating types floating decimals
// (Float: NUMBER without precision reports precision 0, which must not pass for 2 digits);
// texts are wide strings, DATE and TIMESTAMP date-times, BLOB and RAW bytes read whole.
// Throws DatabaseError (Usage) for a type the library cannot read.
ColumnPlan planColumn(const QString& name, const dpiDataTypeInfo& type);

// Converts a fetched value to the layer's variant.
Variant fromDpi(const ColumnPlan& plan, dpiNativeTypeNum nativeType, const dpiData& data);

// How the values of one bind placeholder travel (one value, or one per row for array DML):
// whole numbers as 64-bit integers, other numbers as exact decimal text into NUMBER, dates as
// DATE, texts as VARCHAR2 (LONG beyond 4000 bytes), bytes as RAW (LONG RAW beyond 2000).
// Null, empty and empty text bind as NULL. Values of kinds that do not go together in one
// placeholder throw DatabaseError (Usage).
struct BindPlan {
    dpiOracleTypeNum oracleType = DPI_ORACLE_TYPE_VARCHAR;
    dpiNativeTypeNum nativeType = DPI_NATIVE_TYPE_BYTES;
    uint32_t size = 1; // bytes, for text and raw
};
BindPlan planBind(const QString& name, const std::vector<const Variant*>& values);

// A number as the shortest decimal text that reads back as the same double ("5.62", "1e+20").
// Throws DatabaseError (Usage) for infinities and NaN, which NUMBER cannot hold.
QByteArray decimalText(double v);
// A bound number as NUMBER text: whole kinds by their digits, a single-precision value by its
// own shortest form (5.62f is "5.62", not the double nearest to it), others by decimalText.
QByteArray numberText(const Variant& v);

// Day counts and Oracle's date fields.
dpiTimestamp timestampFromDayCount(double dayCount);
double dayCountFromTimestamp(const dpiTimestamp& ts);

// Oracle errors that mean the session is gone; the connection reconnects once on them.
bool isLostLink(int oraCode, const QString& message);

// Where an error arose: opening a session (every failure is a connection error) or running.
enum class ErrorPlace { Opening, Running };

// An ODPI-C error as the layer's error: the server's "ORA-nnnnn: ..." text (or ODPI-C's
// "DPI-nnnn: ..."), the ORA number as the code, the kind by place and link loss, the secrets
// masked. A missing or unusable Oracle client library gives missingClientMessage().
DatabaseError translateError(const dpiErrorInfo& error, ErrorPlace place, const QStringList& secrets = {});

// The one message for a machine without a usable Oracle client library: what to install and
// how to point to it. `detail` is the loader's own reason.
QString missingClientMessage(const QString& detail);

// Environment variable naming the folder of Oracle's client library (libclntsh.so).
inline constexpr const char* kClientDirVariable = "R10_ORACLE_CLIENT_DIR";
// Connection parameter with the same meaning; it wins over the variable.
inline constexpr const char* kClientDirParam = "ORACLE_CLIENT_DIR";

} // namespace db::oracle_driver
