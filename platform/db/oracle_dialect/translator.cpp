// Oracle SQL to SQLite SQL, the run: parses a statement and translates it by kind (queries,
// INSERT, DELETE, anonymous blocks of procedure calls, SET ROLE), and keeps the translations of
// each connection until its schema changes. The stages live in translator_binder.cpp,
// translator_query.cpp and translator_expr.cpp over translator_p.h.
#include "platform/db/oracle_dialect/translator_p.h"

#include <sqlite3.h>

namespace db::oracle_dialect {

Translation Translator::run()
{
    const Statement& st = m_parsed.statement;
    Translation t;
    t.emptyTextIsNull = true;
    switch (st.kind) {
    case Statement::Kind::Query: {
        QueryOut q = query(*st.query, nullptr, true);
        t.sql = q.sql;
        for (const Column& c : q.columns) {
            t.columnNames.push_back(c.name);
            t.columnTypes.push_back(c.type.declared());
        }
        break;
    }
    case Statement::Kind::Insert:
        t.sql = insert(st);
        break;
    case Statement::Kind::Delete:
        t.sql = remove(st);
        break;
    case Statement::Kind::Block:
        t.sql = block(st);
        break;
    case Statement::Kind::SetRole:
        // named, so that no result header shows the call with its password
        t.sql = QStringLiteral("SELECT %1(%2, %3) AS \"SET ROLE\"")
                    .arg(QLatin1String(kSetRoleFunction), quoteText(st.role.name),
                         st.hasPassword ? quoteText(st.password) : QStringLiteral("NULL"));
        break;
    }
    return t;
}

void Translator::fail(const QString& message, const Where& at)
{
    throw DatabaseError(QStringLiteral("%1 at %2").arg(message, positionText(at.line, at.column)));
}

void Translator::unsupported(const QString& construct, const Where& at)
{
    fail(QStringLiteral("unsupported SQL construct: %1").arg(construct), at);
}

QString Translator::insert(const Statement& st)
{
    Source target = tableSource(st.table, st.at);
    std::vector<const Column*> cols;
    if (st.columns.empty()) {
        for (const Column& c : target.columns)
            cols.push_back(&c);
    } else {
        for (const Ident& id : st.columns) {
            const Column* c = findColumn(target, id, st.at);
            if (!c)
                fail(QStringLiteral("ORA-00904: %1: invalid identifier").arg(identText(id)), st.at);
            cols.push_back(c);
        }
    }
    QStringList names;
    for (const Column* c : cols)
        names << quoteIdent(c->sql);
    QString sql = QStringLiteral("INSERT INTO ") + target.fromSql + QStringLiteral(" (") +
                  names.join(QStringLiteral(", ")) + u')';
    if (st.query) {
        QueryOut q = query(*st.query, nullptr, false);
        if (q.columns.size() > cols.size())
            fail(QStringLiteral("ORA-00913: too many values"), st.query->at);
        if (q.columns.size() < cols.size())
            fail(QStringLiteral("ORA-00947: not enough values"), st.query->at);
        return sql + u'\n' + q.sql;
    }
    if (st.values.size() > cols.size())
        fail(QStringLiteral("ORA-00913: too many values"), st.values[cols.size()]->at);
    if (st.values.size() < cols.size())
        fail(QStringLiteral("ORA-00947: not enough values"), st.at);
    QStringList values;
    Scope empty;
    for (size_t i = 0; i < st.values.size(); ++i) {
        Ctx ctx;
        ctx.scope = &empty;
        Out v = expr(*st.values[i], ctx);
        Out col;
        col.type = cols[i]->type;
        compareTypes(col, v, *st.values[i]);
        // Text columns take numbers as Oracle writes them.
        if (cols[i]->type.kind == SType::Text && !v.isNull && v.type.kind != SType::Text)
            v.sql = QStringLiteral("ORA_TO_CHAR(") + v.sql + u')';
        values << v.sql;
    }
    return sql + QStringLiteral(" VALUES (") + values.join(QStringLiteral(", ")) + u')';
}

QString Translator::remove(const Statement& st)
{
    Scope scope;
    Source target = tableSource(st.table, st.at);
    target.alias = st.alias;
    target.hasAlias = st.hasAlias;
    target.emitted = uniqueAlias(st.hasAlias ? st.alias.name : st.table.back().name);
    scope.sources.push_back(target);
    QString sql = QStringLiteral("DELETE FROM ") + target.fromSql + QStringLiteral(" AS ") + quoteIdent(target.emitted);
    if (st.where) {
        Ctx ctx;
        ctx.scope = &scope;
        sql += QStringLiteral(" WHERE ") + expr(*st.where, ctx).sql;
    }
    return sql;
}

QString Translator::block(const Statement& st)
{
    QStringList calls;
    Scope empty;
    for (const RoutineCall& c : st.calls) {
        const QString name = qualifiedName(c.names);
        const auto r = RoutineRegistry::find(name);
        if (!r)
            fail(QStringLiteral("ORA-06550: PLS-00201: identifier '%1' must be declared").arg(name), c.at);
        if (r->kind != RoutineKind::Procedure)
            fail(QStringLiteral("ORA-06550: PLS-00221: '%1' is not a procedure or is undefined").arg(name), c.at);
        if (static_cast<int>(c.args.size()) < r->minArgs || static_cast<int>(c.args.size()) > r->maxArgs)
            fail(QStringLiteral("ORA-06550: PLS-00306: wrong number or types of arguments in call to '%1'").arg(name),
                 c.at);
        QStringList args;
        for (const ExprPtr& a : c.args) {
            Ctx ctx;
            ctx.scope = &empty;
            args << expr(*a, ctx).sql;
        }
        calls << quoteIdent(sqliteFunctionName(r->name)) + u'(' + args.join(QStringLiteral(", ")) + u')';
    }
    if (calls.isEmpty())
        fail(QStringLiteral("ORA-06550: an empty block"), st.at);
    return QStringLiteral("SELECT ") + calls.join(QStringLiteral(", "));
}

namespace {

// A schema version. One that cannot be read (the file locked by another program, unreadable)
// is the driver's error: read as a value it would pass for a schema change and leave the catalog
// empty until the next commit.
qint64 pragmaValue(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    qint64 v = -1;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
            v = sqlite3_column_int64(stmt, 0);
    }
    const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> guard(stmt, sqlite3_finalize);
    db::sqlite::check(db, rc, "schema_version");
    return v;
}

// The data version of one database of the connection: it changes with every commit to it, by
// this connection or (seen from this connection's next transaction) by another one.
std::optional<unsigned> dataVersion(sqlite3* db, const char* schema)
{
    unsigned v = 0;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_DATA_VERSION, &v) != SQLITE_OK)
        return std::nullopt;
    return v;
}

// Keeps the catalog of a connection in step with its schema. The schema versions are read only
// after a commit to main or temp, or inside a transaction (whose changes count before their
// commit); otherwise the data versions alone answer.
ConnectionState& freshState(sqlite3* db)
{
    ConnectionState& st = connectionState(db);
    const bool inTransaction = sqlite3_get_autocommit(db) == 0;
    const std::optional<unsigned> mainData = dataVersion(db, "main");
    const std::optional<unsigned> tempData = dataVersion(db, "temp");
    if (!inTransaction && mainData && tempData && st.dataVersionsKnown && *mainData == st.mainDataVersion &&
        *tempData == st.tempDataVersion)
        return st;
    // read before the data versions are recorded: a failed read leaves the state as it was
    const qint64 main = pragmaValue(db, "PRAGMA main.schema_version");
    const qint64 temp = pragmaValue(db, "PRAGMA temp.schema_version");
    st.dataVersionsKnown = !inTransaction && mainData && tempData;
    st.mainDataVersion = mainData.value_or(0);
    st.tempDataVersion = tempData.value_or(0);
    if (main != st.schemaVersion || temp != st.tempSchemaVersion) {
        st.tables.clear();
        st.translations.clear();
        st.schemaVersion = main;
        st.tempSchemaVersion = temp;
    }
    return st;
}

} // namespace

Translation translateStatement(sqlite3* db, const QString& oracleSql)
{
    freshState(db);
    return Translator(db, oracleSql).run();
}

Translation OracleTranslator::translate(sqlite3* db, const QString& sql)
{
    ConnectionState& st = freshState(db);
    auto it = st.translations.constFind(sql);
    if (it != st.translations.constEnd())
        return *it;
    Translation t = Translator(db, sql).run();
    // A role's password is not kept beyond the statement.
    if (!t.sql.startsWith(QLatin1String(kSetRoleFunction)) && !t.sql.contains(QLatin1String(kSetRoleFunction))) {
        if (st.translations.size() > 4096)
            st.translations.clear();
        st.translations.insert(sql, t);
    }
    return t;
}

} // namespace db::oracle_dialect
