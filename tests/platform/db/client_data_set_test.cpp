// Tests of the in-memory data set: master-detail following in index order, a detail fetched per
// master group, a failed fetch, editing, locating and sorting in memory, bad stored values and
// navigation at the edges.
#include "platform/db/client_data_set.h"
#include "platform/db/db_error.h"
#include "platform/db/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using namespace db;

namespace {

QStringList column(DataSet& ds, const QString& field)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(field).asString();
    return out;
}

} // namespace

class MasterDetailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tdb.exec("CREATE TABLE M (ID NUMBER, NOME VARCHAR2(10));"
                 "INSERT INTO M VALUES (10, 'dez'), (20, 'vinte'), (30, 'trinta');"
                 "CREATE TABLE D (ID_M NUMBER, SEQ NUMBER(5), LADO VARCHAR2(1));"
                 "INSERT INTO D VALUES (20, 2, 'B'), (10, 7, 'A'), (20, 1, 'B'), (20, 1, 'A'), (10, 3, 'A');");
        conn = tdb.connect();
        qm.setSql({u"SELECT * FROM M ORDER BY ID"_qs});
        qd.setSql({u"SELECT * FROM D"_qs});
        master.setProvider(&pm);
        detail.setProvider(&pd);
        detail.setMasterSource(&dsMaster);
        detail.setMasterFields(u"ID"_qs);
        detail.setIndexFieldNames(u"ID_M;SEQ;LADO"_qs);
    }
    dbtest::TempDatabase tdb;
    std::unique_ptr<Connection> conn;
    Query qm{nullptr, u"Q_M"_qs}, qd{nullptr, u"Q_D"_qs};
    Provider pm{&qm}, pd{&qd};
    ClientDataSet master{u"cds_M"_qs}, detail{u"cds_D"_qs};
    DataSource dsMaster{&master};
};

TEST_F(MasterDetailTest, DetailFollowsEveryMasterMoveInIndexOrder)
{
    qm.setConnection(conn.get());
    qd.setConnection(conn.get());
    master.open();
    detail.open();
    EXPECT_FALSE(qm.active()); // the providers' queries are closed once the rows are fetched
    EXPECT_EQ(column(detail, u"SEQ"_qs), (QStringList{u"3"_qs, u"7"_qs}));
    master.next();
    EXPECT_EQ(detail.recordCount(), 3);
    EXPECT_EQ(column(detail, u"LADO"_qs), (QStringList{u"A"_qs, u"B"_qs, u"B"_qs}));
    master.next(); // 30 has no rows
    EXPECT_TRUE(detail.isEmpty());
    EXPECT_TRUE(detail.eof());
    master.first();
    EXPECT_EQ(detail.recordCount(), 2);
    master.close();
    EXPECT_TRUE(detail.isEmpty());
}

TEST_F(MasterDetailTest, FailedFetchLeavesNothingOpen)
{
    qm.setConnection(conn.get());
    conn->setFaultInjection(FaultInjection{.failNth = 1});
    EXPECT_THROW(master.open(), DatabaseError);
    EXPECT_FALSE(master.active());
    EXPECT_FALSE(qm.active());
    conn->setFaultInjection(std::nullopt);
    master.open();
    EXPECT_EQ(master.recordCount(), 3);
}

TEST_F(MasterDetailTest, DataPacketOpensTheRowsAgainWithoutAskingTheProvider)
{
    qm.setConnection(conn.get());
    qd.setConnection(conn.get());
    master.open();
    detail.open();
    EXPECT_TRUE(ClientDataSet(u"fechado"_qs).data().rows.empty());
    // The copy holds the rows as posted: an edit in, a deleted row out.
    detail.first();
    detail.edit();
    detail.fieldByName(u"LADO"_qs).setAsString(u"Z"_qs);
    detail.post();
    master.next();
    detail.first();
    detail.deleteRecord();
    const ClientDataSet::DataPacket copia = detail.data();
    EXPECT_EQ(copia.rows.size(), 4u);
    const FieldType lida = detail.fieldByName(u"SEQ"_qs).type();

    const long long antes = conn->statementCount();
    detail.setData(copia);
    EXPECT_EQ(conn->statementCount(), antes);
    EXPECT_EQ(detail.fieldByName(u"SEQ"_qs).type(), lida);
    EXPECT_EQ(column(detail, u"SEQ"_qs), (QStringList{u"1"_qs, u"2"_qs})); // master still on 20
    master.first();
    EXPECT_EQ(column(detail, u"LADO"_qs), (QStringList{u"Z"_qs, u"A"_qs}));

    // The packet serves one open only: the next one reads the provider again.
    detail.close();
    detail.open();
    EXPECT_EQ(conn->statementCount(), antes + 1);
    EXPECT_EQ(column(detail, u"LADO"_qs), (QStringList{u"A"_qs, u"A"_qs}));
}

// A detail fetched per master group: masters 10 and 20 form group "a", 30 group "b". The
// statement of a group reads only that group's detail rows; `fetched` logs the groups prepared.
class GroupFetchTest : public MasterDetailTest {
protected:
    void SetUp() override
    {
        MasterDetailTest::SetUp();
        tdb.exec("INSERT INTO D VALUES (30, 4, 'A');");
        qm.setSql({u"SELECT ID, NOME, "_qs + kGrupo + u" GRUPO FROM M ORDER BY ID"_qs});
        qm.setConnection(conn.get());
        qd.setConnection(conn.get());
        detail.setFetchPerMaster([this] { return master.fieldByName(u"GRUPO"_qs).asString(); },
                                 [this] {
                                     const QString g = master.fieldByName(u"GRUPO"_qs).asString();
                                     fetched << g;
                                     qd.setSql({u"SELECT * FROM D WHERE ID_M IN (SELECT ID FROM M WHERE "_qs + kGrupo +
                                                u" = '"_qs + g + u"')"_qs});
                                 });
    }
    // Statements run since the fixture's first open.
    long long statements() const { return conn->statementCount() - m_base; }
    void openBoth()
    {
        master.open();
        m_base = conn->statementCount();
        detail.open();
    }

    const QString kGrupo = u"CASE WHEN ID < 30 THEN 'a' ELSE 'b' END"_qs;
    QStringList fetched;

private:
    long long m_base = 0;
};

TEST_F(GroupFetchTest, FetchesOnlyWhenTheMasterReachesAnotherGroup)
{
    openBoth();
    const Field* seq = &detail.fieldByName(u"SEQ"_qs);
    struct Passo {
        const char* move;
        std::function<void()> act;
        QStringList seqs;
        QStringList fetched;
    };
    const Passo passos[] = {
        {"open on 10", [] {}, {u"3"_qs, u"7"_qs}, {u"a"_qs}},
        {"next to 20, same group", [&] { master.next(); }, {u"1"_qs, u"1"_qs, u"2"_qs}, {u"a"_qs}},
        {"next to 30", [&] { master.next(); }, {u"4"_qs}, {u"a"_qs, u"b"_qs}},
        {"next past the end", [&] { master.next(); }, {u"4"_qs}, {u"a"_qs, u"b"_qs}},
        {"a walk with controls disabled, ended on 10",
         [&] {
             ControlsDisabled quiet(&master);
             for (master.first(); !master.eof(); master.next()) { }
             master.first();
         },
         {u"3"_qs, u"7"_qs},
         {u"a"_qs, u"b"_qs, u"a"_qs}},
        {"last", [&] { master.last(); }, {u"4"_qs}, {u"a"_qs, u"b"_qs, u"a"_qs, u"b"_qs}},
        {"moveTo 2",
         [&] { master.moveTo(2); },
         {u"1"_qs, u"1"_qs, u"2"_qs},
         {u"a"_qs, u"b"_qs, u"a"_qs, u"b"_qs, u"a"_qs}},
        {"first, same group",
         [&] { master.first(); },
         {u"3"_qs, u"7"_qs},
         {u"a"_qs, u"b"_qs, u"a"_qs, u"b"_qs, u"a"_qs}},
    };
    for (const Passo& p : passos) {
        p.act();
        EXPECT_EQ(column(detail, u"SEQ"_qs), p.seqs) << p.move;
        EXPECT_EQ(fetched, p.fetched) << p.move;
        EXPECT_EQ(statements(), fetched.size()) << p.move; // one statement per fetch
    }
    // The fields are the same objects across fetches: references held by consumers stay good.
    EXPECT_EQ(&detail.fieldByName(u"SEQ"_qs), seq);
    EXPECT_EQ(detail.fieldCount(), 3);
}

TEST_F(GroupFetchTest, AFailedFetchLeavesNoRowsAndTheNextMoveTriesAgain)
{
    openBoth();
    conn->setFaultInjection(FaultInjection{.failNth = 1});
    EXPECT_THROW(master.last(), DatabaseError);
    EXPECT_TRUE(detail.active());
    EXPECT_TRUE(detail.isEmpty());
    EXPECT_TRUE(detail.eof());
    EXPECT_EQ(detail.fieldCount(), 3);
    EXPECT_TRUE(detail.fieldByName(u"SEQ"_qs).isNull());
    conn->setFaultInjection(std::nullopt);
    master.last(); // the same master row: its group is fetched now
    EXPECT_EQ(column(detail, u"SEQ"_qs), QStringList{u"4"_qs});

    // A move made while controls were disabled fetches when they are enabled, and its failure
    // propagates from there.
    ControlsDisabled quiet(&master);
    master.first();
    conn->setFaultInjection(FaultInjection{.failNth = 1});
    EXPECT_THROW(quiet.enable(), DatabaseError);
    EXPECT_TRUE(detail.isEmpty());
    conn->setFaultInjection(std::nullopt);
    master.first();
    EXPECT_EQ(column(detail, u"SEQ"_qs), (QStringList{u"3"_qs, u"7"_qs}));

    // A failed first fetch leaves the detail closed, as any failed open.
    detail.close();
    conn->setFaultInjection(FaultInjection{.failNth = 1});
    EXPECT_THROW(detail.open(), DatabaseError);
    EXPECT_FALSE(detail.active());
    conn->setFaultInjection(std::nullopt);
}

TEST_F(GroupFetchTest, AClosedOrEmptyMasterHoldsNoRows)
{
    openBoth();
    master.close();
    EXPECT_TRUE(detail.active());
    EXPECT_TRUE(detail.isEmpty());
    master.open(); // fetches the first row's group again
    EXPECT_EQ(column(detail, u"SEQ"_qs), (QStringList{u"3"_qs, u"7"_qs}));
    EXPECT_EQ(fetched, (QStringList{u"a"_qs, u"a"_qs}));

    // Opened under an empty master: no rows, no fields and nothing fetched until it has a row.
    detail.close();
    master.close();
    qm.setSql({u"SELECT ID, NOME, "_qs + kGrupo + u" GRUPO FROM M WHERE ID > 100"_qs});
    master.open();
    detail.open();
    EXPECT_TRUE(detail.isEmpty());
    EXPECT_TRUE(detail.eof());
    EXPECT_EQ(detail.fieldCount(), 0);
    EXPECT_EQ(fetched.size(), 2);
    master.close();
    qm.setSql({u"SELECT ID, NOME, "_qs + kGrupo + u" GRUPO FROM M ORDER BY ID DESC"_qs});
    master.open();
    EXPECT_EQ(column(detail, u"SEQ"_qs), QStringList{u"4"_qs});
    EXPECT_EQ(fetched.last(), u"b"_qs);
}

TEST(ClientDataSetMemory, AppendLocateSortAndEdit)
{
    ClientDataSet cds(u"CDS_LegendaGeral"_qs);
    cds.addFieldDef(u"SIGLA"_qs, FieldType::WideString, 5);
    cds.addFieldDef(u"PH"_qs, FieldType::Double);
    cds.addFieldDef(u"N"_qs, FieldType::Int32);
    cds.createDataSet();
    const std::tuple<const char16_t*, double, int> rows[] = {{u"UE", 5.8, 3}, {u"CHI", 6.0, 1}, {u"BR", 6.2, 2}};
    for (const auto& [s, ph, n] : rows) {
        cds.append();
        cds.fieldByName(u"SIGLA"_qs).setAsString(QString::fromUtf16(s));
        cds.fieldByName(u"PH"_qs).setAsFloat(ph);
        cds.fieldByName(u"N"_qs).setValue(Variant::fromString(QString::number(n))); // converted to the field's type
        cds.post();
    }
    EXPECT_EQ(column(cds, u"SIGLA"_qs), (QStringList{u"UE"_qs, u"CHI"_qs, u"BR"_qs}));
    EXPECT_EQ(cds.fieldByName(u"N"_qs).value().type(), VarType::Int32);

    EXPECT_TRUE(cds.locate(u"SIGLA"_qs, Variant::fromString(u"CHI"_qs)));
    EXPECT_EQ(cds.fieldByName(u"N"_qs).asInteger(), 1);
    EXPECT_FALSE(cds.locate(u"SIGLA"_qs, Variant::fromString(u"chi"_qs))); // exact only
    EXPECT_EQ(cds.fieldByName(u"SIGLA"_qs).asString(), u"CHI"_qs);         // position unchanged
    EXPECT_TRUE(cds.locate(QStringList{u"SIGLA"_qs, u"N"_qs}, {Variant::fromString(u"BR"_qs), Variant::fromInt32(2)}));

    cds.setIndexFieldNames(u"N"_qs);
    EXPECT_EQ(column(cds, u"SIGLA"_qs), (QStringList{u"CHI"_qs, u"BR"_qs, u"UE"_qs}));

    // Editing a row in memory (a mark column), then sorting follows the new value.
    ASSERT_TRUE(cds.locate(u"SIGLA"_qs, Variant::fromString(u"UE"_qs)));
    const Bookmark b = cds.bookmark();
    cds.edit();
    cds.fieldByName(u"N"_qs).setAsInteger(0);
    EXPECT_EQ(cds.fieldByName(u"N"_qs).asInteger(), 0); // the edit buffer shows
    cds.post();
    EXPECT_EQ(cds.recNo(), 1);
    EXPECT_EQ(cds.bookmark(), b);
    cds.edit();
    cds.fieldByName(u"N"_qs).setAsInteger(99);
    cds.cancel();
    EXPECT_EQ(cds.fieldByName(u"N"_qs).asInteger(), 0);

    EXPECT_THROW(cds.fieldByName(u"XX"_qs), DatabaseError);
    EXPECT_THROW(cds.fieldByName(u"N"_qs).setAsInteger(1), DatabaseError); // not in edit mode
    cds.emptyDataSet();
    EXPECT_TRUE(cds.isEmpty());
    EXPECT_TRUE(cds.eof());
}

// Fields are found by name in any case; of two names that differ in case only, the first.
TEST(ClientDataSetMemory, FieldsByNameInAnyCase)
{
    const struct {
        QStringList fields;
        QString asked;
        int found;
    } cases[] = {
        {{u"LOTE"_qs, u"Seq"_qs}, u"LOTE"_qs, 0},  {{u"LOTE"_qs, u"Seq"_qs}, u"seq"_qs, 1},
        {{u"Lote"_qs, u"LOTE"_qs}, u"LOTE"_qs, 0}, {{u"Lote"_qs, u"LOTE"_qs}, u"lote"_qs, 0},
        {{u"LOTE"_qs, u"LOTE"_qs}, u"LOTE"_qs, 0}, {{u"LOTE"_qs}, u"BANDA"_qs, -1},
    };
    for (const auto& c : cases) {
        ClientDataSet cds;
        for (const QString& f : c.fields)
            cds.addFieldDef(f, FieldType::Int32);
        cds.createDataSet();
        EXPECT_EQ(cds.fieldIndex(c.asked), c.found)
            << c.fields.join(u',').toStdString() << " " << c.asked.toStdString();
    }
}

TEST(ClientDataSetMemory, BadStoredValueNamesColumnAndRow)
{
    // A pH kept as text: the error says which column of which row, in Portuguese.
    ClientDataSet cds(u"cds_Relatorio"_qs);
    cds.addFieldDef(u"ID_REGISTRO_ABATE"_qs, FieldType::Int32);
    cds.addFieldDef(u"VALOR_PH"_qs, FieldType::WideString, 10);
    cds.createDataSet();
    for (const auto& [id, ph] : {std::pair{4711, u"5,8"_qs}, std::pair{4712, u"abc"_qs}}) {
        cds.append();
        cds.fieldByName(u"ID_REGISTRO_ABATE"_qs).setAsInteger(id);
        cds.fieldByName(u"VALOR_PH"_qs).setAsString(ph);
        cds.post();
    }
    cds.last();
    try {
        cds.fieldByName(u"VALOR_PH"_qs).asFloat();
        FAIL() << "a text pH was read as a number";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), u"Valor inválido na coluna VALOR_PH, registro 2 (ID_REGISTRO_ABATE = 4712): 'abc' não é "
                               u"um número válido. Confira esse dado no banco de dados."_qs);
    }
}

// Values that cannot be read as asked say which value and what to do, in Portuguese.
TEST(ClientDataSetMemory, UnreadableValuesSayWhatTheyAre)
{
    struct Case {
        Variant stored;
        std::function<void(const Field&)> read;
        QString says;
    };
    const Case cases[] = {
        {Variant::fromBytes(QByteArray(3, '\x01')), [](const Field& f) { f.asFloat(); },
         u"um valor binário de 3 bytes não é um número"_qs},
        {Variant::fromDouble(1e300), [](const Field& f) { f.asLargeInt(); },
         u"o número 1e+300 está fora da faixa dos inteiros"_qs},
    };
    for (const Case& c : cases) {
        ClientDataSet cds(u"cds"_qs);
        cds.addFieldDef(u"V"_qs, c.stored.type() == VarType::Bytes ? FieldType::Blob : FieldType::Double);
        cds.createDataSet();
        cds.append();
        cds.field(0).setValue(c.stored);
        cds.post();
        try {
            c.read(cds.field(0));
            ADD_FAILURE() << c.says.toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.message(), u"Valor inválido na coluna V, registro 1: "_qs + c.says +
                                       u". Confira esse dado no banco de dados."_qs);
        }
    }
}

TEST(ClientDataSetMemory, NavigationEdges)
{
    ClientDataSet cds;
    cds.addFieldDef(u"X"_qs, FieldType::Int32);
    cds.createDataSet();
    EXPECT_TRUE(cds.eof());
    EXPECT_TRUE(cds.bof());
    EXPECT_TRUE(cds.field(0).isNull());
    for (int i = 1; i <= 3; ++i) {
        cds.append();
        cds.field(0).setAsInteger(i);
        cds.post();
    }
    cds.last();
    EXPECT_EQ(cds.field(0).asInteger(), 3);
    cds.next();
    EXPECT_TRUE(cds.eof());
    EXPECT_EQ(cds.field(0).asInteger(), 3); // stays on the last row
    cds.first();
    cds.prior();
    EXPECT_TRUE(cds.bof());
    cds.moveTo(2);
    cds.deleteRecord();
    EXPECT_EQ(cds.recordCount(), 2);
    EXPECT_EQ(cds.field(0).asInteger(), 3);
}
