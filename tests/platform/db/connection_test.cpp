// Tests of the connection: parameters, secrets masked, implicit opening and the statement
// count, fault injection, reconnection after a lost link, and connection errors.
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace db;

// Parameter names are matched without regard to case, so setting the same name in another case
// overwrites the entry. Setting a null QString removes the entry rather than storing an empty
// value.
TEST(ConnectionParams, NamesIgnoreCaseAndEmptyValueRemoves)
{
    Connection c;
    c.setParam(u"DEFAULT COMPANY"_qs, u"12"_qs);
    EXPECT_EQ(c.param(u"default company"_qs), u"12"_qs);
    c.setParam(u"Default Company"_qs, u"7"_qs);
    // Both spellings leave a single entry, which now holds the later value 7.
    EXPECT_EQ(c.params().size(), 1u);
    EXPECT_EQ(c.param(u"DEFAULT COMPANY"_qs), u"7"_qs);
    c.setParam(u"DEFAULT COMPANY"_qs, QString());
    EXPECT_FALSE(c.hasParam(u"DEFAULT COMPANY"_qs));
    // The "database" parameter and database() read and write the same value.
    c.setParam(u"database"_qs, u"plant.db"_qs); // the database property by another name
    EXPECT_EQ(c.database(), u"plant.db"_qs);
}

// Only the password after IDENTIFIED BY becomes eight asterisks; the rest of the text keeps its
// case. A double-quoted password containing a space counts as one word, and the semicolon after it
// stays.
TEST(ConnectionParams, MasksThePasswordOfSetRole)
{
    EXPECT_EQ(Connection::maskSecrets(u"SET ROLE TAVRO_USER IDENTIFIED BY S3CRET"_qs),
              u"SET ROLE TAVRO_USER IDENTIFIED BY ********"_qs);
    EXPECT_EQ(Connection::maskSecrets(u"set role r identified by \"a b\";"_qs),
              u"set role r identified by ********;"_qs);
}

// Before each test, table T holds exactly one row and the connection starts closed. afterConnect
// counts every opening, reconnections included, and runs one query of its own, so each opening
// adds one to openings and one to the statement count.
class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tdb.exec("CREATE TABLE T (ID NUMBER(5)); INSERT INTO T VALUES (1);");
        conn = tdb.connect();
        // The hook captures this, so it may only run while the fixture is alive; every test here
        // ends before the fixture does.
        conn->afterConnect = [this](Connection& c) {
            ++openings;
            Query q(&c);
            q.setSql({u"SELECT COUNT(*) FROM T"_qs});
            q.open();
        };
    }
    // Runs the count through a Query on the fixture's connection, which opens the connection if it
    // is closed, and returns the single column as a 64-bit integer.
    long long countRows()
    {
        Query q(conn.get());
        q.setSql({u"SELECT COUNT(*) FROM T"_qs});
        q.open();
        return q.field(0).asLargeInt();
    }
    dbtest::TempDatabase tdb;
    std::unique_ptr<Connection> conn;
    int openings = 0;
};

TEST_F(ConnectionTest, OpensImplicitlyAndCountsEveryStatement)
{
    EXPECT_FALSE(conn->isOpen());
    EXPECT_EQ(countRows(), 1);
    EXPECT_TRUE(conn->isOpen());
    EXPECT_EQ(openings, 1);
    // The statement count is 2: the hook's query during the implicit open, then countRows' own
    // query.
    EXPECT_EQ(conn->statementCount(), 2); // the after-connect statement and ours
}

TEST_F(ConnectionTest, FaultInjectionFailsExactlyTheChosenStatement)
{
    conn->open();
    // failNth = 2 counts statements from the moment the injection is set. The first countRows
    // passes, the second throws, and the third passes again, so only one statement fails.
    conn->setFaultInjection(FaultInjection{.failNth = 2});
    EXPECT_NO_THROW(countRows());
    EXPECT_THROW(countRows(), DatabaseError);
    EXPECT_NO_THROW(countRows());

    // The lowercase "from t" still matches the uppercase statement. The given message becomes the
    // DatabaseError's message.
    conn->setFaultInjection(FaultInjection{.matchText = u"from t"_qs, .message = u"ORA-00942"_qs});
    try {
        countRows();
        // This line is reached only if no error was thrown.
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), u"ORA-00942"_qs);
    }
}

TEST_F(ConnectionTest, LostLinkReconnectsOnceAndRunsTheStatementAgain)
{
    conn->open();
    ASSERT_EQ(openings, 1);
    // The next statement finds the link gone once: one reconnection (the session set-up runs
    // again) and the statement succeeds.
    conn->setFaultInjection(FaultInjection{.failNth = 1, .kind = DatabaseError::Kind::ConnectionLost, .times = 1});
    EXPECT_EQ(countRows(), 1);
    EXPECT_EQ(openings, 2);

    // Lost twice in a row: no second reconnection, the error reaches the caller.
    conn->setFaultInjection(
        FaultInjection{.matchText = u"COUNT"_qs, .kind = DatabaseError::Kind::ConnectionLost, .times = 2});
    EXPECT_THROW(countRows(), DatabaseError);

    // With auto-reconnect off, a single lost link throws at once without a retry.
    conn->setAutoReconnect(false);
    conn->setFaultInjection(FaultInjection{.failNth = 1, .kind = DatabaseError::Kind::ConnectionLost});
    EXPECT_THROW(countRows(), DatabaseError);
}

TEST_F(ConnectionTest, RunManyIsOneStatementForAllRowsAndReconnectsLikeRun)
{
    conn->open();
    // Resets the count so that only the runMany call is measured.
    conn->resetStatementCount();
    const std::vector<std::vector<Variant>> rows = {
        {Variant::fromInt32(2)}, {Variant::fromInt32(3)}, {Variant::fromInt32(4)}};
    // Each inner vector is one row, and its values are bound in the order of the names list, here
    // :id. The return is the number of rows handled (3), yet all of them count as one statement.
    EXPECT_EQ(conn->runMany(u"INSERT INTO T (ID) VALUES (:id)"_qs, {u"ID"_qs}, rows), 3);
    EXPECT_EQ(conn->statementCount(), 1);
    EXPECT_EQ(countRows(), 4);

    conn->setFaultInjection(FaultInjection{.failNth = 1, .kind = DatabaseError::Kind::ConnectionLost, .times = 1});
    // A lowercase "id" binds the same :id placeholder. A lost link during the batch reconnects,
    // runs the batch again and adds row 5 once.
    EXPECT_EQ(conn->runMany(u"INSERT INTO T (ID) VALUES (:id)"_qs, {u"id"_qs}, {{Variant::fromInt32(5)}}), 1);
    EXPECT_EQ(openings, 2);
    EXPECT_EQ(countRows(), 5);
}

TEST_F(ConnectionTest, FailingAfterConnectLeavesTheConnectionClosed)
{
    // This replaces the counting hook for this test only. The error the hook throws must reach the
    // caller of open().
    conn->afterConnect = [](Connection&) { throw DatabaseError(u"ORA-01031: insufficient privileges"_qs); };
    EXPECT_THROW(conn->open(), DatabaseError);
    EXPECT_FALSE(conn->isOpen());
}

TEST(Connection, UnknownDriverOrMissingFileIsAConnectionError)
{
    Connection c;
    // The driver name matches no driver in the program. The error kind is Connection, and the
    // message names the driver as it was given, in quotes.
    c.setDriverName(u"Ora"_qs); // a program built without the Oracle driver
    try {
        c.open();
        ADD_FAILURE() << "opened without a driver";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.kind(), DatabaseError::Kind::Connection);
        EXPECT_TRUE(e.message().startsWith(u"O acesso a banco de dados \"Ora\" não existe neste programa. Confira "
                                           u"o driver nas configurações do banco"_qs))
            << e.message().toStdString();
    }
    dbtest::TempDatabase tdb;
    auto c2 = tdb.connect();
    // Points the database at a file inside a directory that does not exist; open() must throw.
    c2->setDatabase(tdb.dir.filePath(u"missing/x.db"_qs));
    EXPECT_THROW(c2->open(), DatabaseError);
}
