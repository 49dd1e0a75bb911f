#pragma once
// The server routines the translator may call: packaged and schema-level functions and
// procedures of the plant database, registered by name ("TAVRO.PKG_TAVRO.GET_EMPRESA").
// Whoever provides a routine registers it here (process-wide) and creates the SQLite function
// of the name sqliteFunctionName() gives on every connection (a connection hook).
//
// Procedures are called from anonymous blocks ("BEGIN TAVRO.SET_NLS_PARAMETERS; END;") and run
// as "SELECT <function>(args)"; functions are called in expressions, with or without
// parentheses when they take no arguments.

#include <QString>

#include <optional>
#include <vector>

namespace db::oracle_dialect {

enum class RoutineKind { Function, Procedure };

struct Routine {
    QString name; // qualified, upper case: "TAVRO.PKG_TAVRO.GET_EMPRESA"
    RoutineKind kind = RoutineKind::Function;
    int minArgs = 0;
    int maxArgs = 0;
    QString resultType; // declared type of the result ("NUMBER", "VARCHAR2(4000)", "DATE")
};

class RoutineRegistry {
public:
    static void add(const Routine& r);                                // replaces a routine of the same name
    static std::optional<Routine> find(const QString& qualifiedName); // case-insensitive
    static std::vector<Routine> all();
};

// SQLite function name of a routine: the qualified name upper-cased with "." replaced by "__"
// ("TAVRO.PKG_TAVRO.GET_EMPRESA" -> "TAVRO__PKG_TAVRO__GET_EMPRESA").
QString sqliteFunctionName(const QString& qualifiedName);

// SQLite table name of a schema-qualified table: "TAVRO_PEC.LOTE_ABATE" -> "TAVRO_PEC__LOTE_ABATE";
// a table without schema keeps its name ("DUAL").
QString sqliteTableName(const QString& schema, const QString& table);

// The SQLite function that SET ROLE calls: ORA_SET_ROLE(role, password). The plant database
// registers it; the translator only routes the statement to it.
inline constexpr const char* kSetRoleFunction = "ORA_SET_ROLE";

} // namespace db::oracle_dialect
