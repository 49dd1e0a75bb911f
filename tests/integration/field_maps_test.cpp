// The EcoTrace field maps: contents and order as built at load, and nothing left after unload.
#include "integration/UMapeamentoDadosParaJSON.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Builds the maps before each test and frees them after, so every TEST_F here starts with freshly
// built maps and leaves the entry count at zero.
class FieldMaps : public ::testing::Test {
protected:
    void SetUp() override { InicializaMapeamentosJSON(); }
    void TearDown() override { FinalizaMapeamentosJSON(); }
};

struct TabelaEsperada {
    const char* nome;
    // This points at the global pointer rather than copying it: kTabelas is filled during static
    // initialisation, while the globals stay null until InicializaMapeamentosJSON runs, so each
    // test reads the value current at that moment.
    TListaMapeamento* const* variavel;
    int entradas;
    // Same "key|api|kind" form that linha produces, so a row compares as a single string.
    const char* primeira; // "key|api|kind"
    const char* ultima;
};

// Joins one row's key, its entry's API name and its kind name with '|'; row 0 of MapeamentoPesagem
// gives "DATA_ABATE|in_dt_abate|tpDate".
QString linha(const TListaMapeamento& l, int i)
{
    const TDeDadosParaJSON* e = l.Objects(i);
    return l.Strings(i) + u'|' + e->NomeColunaAPI() + u'|' +
           QString::fromLatin1(TJSONTipoCampoNome(e->TipoDoCampoJSON()));
}

const TabelaEsperada kTabelas[] = {
    {"MapeamentoEscalaAbate", &MapeamentoEscalaAbate, 36, "NUMERO_ORDEM_PRODUCAO|nr_op|tpString",
     "NUMERO_MONITORAMENTO_TAC|id_monitoramento|tpString"},
    {"MapeamentoNotaFiscalProdutor", &MapeamentoNotaFiscalProdutor, 3, "CHAVE_ACESSO|chave|tpString",
     "SERIE|serie|tpString"},
    {"MapeamentoClassificacaoCarcaca", &MapeamentoClassificacaoCarcaca, 23, "id_acabamento|in_id_acabamento|tpInteger",
     "cod_barra_ind|in_cod_barra_ind|tpString"},
    {"MapeamentoPesagemLote", &MapeamentoPesagemLote, 5, "DATA_ABATE|in_dt_abate|tpDate",
     "ID_LOTE_ECOTRACE|in_nr_lote_abate|tpString"},
    {"MapeamentoPesagem", &MapeamentoPesagem, 4, "DATA_ABATE|in_dt_abate|tpDate", "PESO|in_peso|tpNumeric"},
    {"MapeamentoCarcacaLote", &MapeamentoCarcacaLote, 4, "DATA_ABATE|in_dt_abate|tpDate",
     "ID_LOTE_ECOTRACE|in_nr_lote_abate|tpString"},
    {"MapeamentoLoteFornecedor", &MapeamentoLoteFornecedor, 8, "data_abate|v_dt_abate|tpDate",
     "id_escala_abate|v_nr_escala_abate|tpInteger"},
    {"MapeamentoLadoCarcaca", &MapeamentoLadoCarcaca, 4, "dt_abate|in_dt_abate|tpDate", "nr_lado|in_nr_lado|tpInteger"},
};

} // namespace

// For each table this checks the count, the first and last rows, that each key equals its entry's
// data-set column, and that no entry uses the boolean, date-time or money kinds.
TEST_F(FieldMaps, EveryTableHasItsEntriesKeyedByDataSetColumn)
{
    for (const TabelaEsperada& t : kTabelas) {
        SCOPED_TRACE(t.nome);
        const TListaMapeamento* l = *t.variavel;
        ASSERT_NE(l, nullptr);
        // ASSERT stops this table's checks on a wrong count, so the Count() - 1 index below always
        // refers to a real row.
        ASSERT_EQ(l->Count(), t.entradas);
        EXPECT_EQ(linha(*l, 0), QString::fromLatin1(t.primeira));
        EXPECT_EQ(linha(*l, l->Count() - 1), QString::fromLatin1(t.ultima));
        for (int i = 0; i < l->Count(); ++i) {
            EXPECT_EQ(l->Strings(i), l->Objects(i)->NomeColunaDataSet()) << i;
            const auto tipo = l->Objects(i)->TipoDoCampoJSON();
            EXPECT_NE(tipo, TJSONTipoCampo::tpBoolean) << i;
            EXPECT_NE(tipo, TJSONTipoCampo::tpDateTime) << i;
            EXPECT_NE(tipo, TJSONTipoCampo::tpMoney) << i;
        }
    }
    // 36 + 3 + 23 + 5 + 4 + 4 + 8 + 4 = 87, so the live entries are exactly the rows of the eight
    // maps, with none extra.
    EXPECT_EQ(TDeDadosParaJSON::instancias(), 36 + 3 + 23 + 5 + 4 + 4 + 8 + 4);
}

TEST_F(FieldMaps, SlaughterScheduleKeepsTableOrderWithFiveBlankKeys)
{
    // The blanks sit at positions 6, 7, 8, 10 and 34 of the 36 keys, so the list keeps duplicates
    // and does not sort.
    const QStringList esperadas = {"NUMERO_ORDEM_PRODUCAO",
                                   "DATA_ABATE",
                                   "CNPJ_FRIGORIFICO",
                                   "PROPRIEDADE_RURAL",
                                   "NUMERO_CAR",
                                   "INCRA",
                                   " ",
                                   " ",
                                   " ",
                                   "NIRF",
                                   " ",
                                   "PROPRIEDADE_ENDERECO",
                                   "PROPRIEDADE_CIDADE",
                                   "PROPRIEDADE_ESTADO",
                                   "PROPRIEDADE_CEP",
                                   "ID_LOTE_ECOTRACE",
                                   "SEQUENCIA",
                                   "SEQUENCIA_INICIAL_LOTE",
                                   "CURRAIS",
                                   "SIGLA",
                                   "QUANTIDADE",
                                   "ESPECIE",
                                   "GTAS",
                                   "NOME_PRODUTOR",
                                   "CNPJ_PROPRIEDADE",
                                   "INSCRICAO_PRODUTOR",
                                   "NUMERO_RG",
                                   "RG_ORGAO_EMISSOR",
                                   "DATA_NASCIMENTO_FORNECEDOR",
                                   "ENDERECO",
                                   "CIDADE",
                                   "UF",
                                   "CEP",
                                   "E_MAIL",
                                   " ",
                                   "NUMERO_MONITORAMENTO_TAC"};
    QStringList chaves;
    for (int i = 0; i < MapeamentoEscalaAbate->Count(); ++i)
        chaves << MapeamentoEscalaAbate->Strings(i);
    EXPECT_EQ(chaves, esperadas);
    EXPECT_EQ(chaves.count(" "), 5);

    // The blank entries are distinct API fields; lookup of the blank key gives the first.
    EXPECT_EQ(MapeamentoEscalaAbate->IndexOf(" "), 6);
    // Position 34 is the fifth blank, and only direct indexing reaches it, because IndexOf(" ")
    // stops at 6; it carries its own API name and the date kind.
    EXPECT_EQ(MapeamentoEscalaAbate->Objects(34)->NomeColunaAPI(), "dt_alteracao_escala");
    EXPECT_EQ(MapeamentoEscalaAbate->Objects(34)->TipoDoCampoJSON(), TJSONTipoCampo::tpDate);
    // Localiza returns the entry object itself, so its kind can be read without a separate index
    // lookup.
    EXPECT_EQ(MapeamentoEscalaAbate->Localiza("QUANTIDADE")->TipoDoCampoJSON(), TJSONTipoCampo::tpInteger);
}

TEST_F(FieldMaps, SameColumnMapsPerTableAndLookupIgnoresCase)
{
    struct Caso {
        TListaMapeamento* const* tabela;
        const char* chave;
        const char* api;
    };
    // The same column name maps to a different API name in each table, and the mixed-case keys
    // show that Localiza and IndexOf match regardless of case.
    const Caso casos[] = {
        {&MapeamentoEscalaAbate, "DATA_ABATE", "dt_abate"},
        {&MapeamentoPesagemLote, "DATA_ABATE", "in_dt_abate"},
        {&MapeamentoClassificacaoCarcaca, "data_abate", "in_dt_abate"},
        {&MapeamentoLoteFornecedor, "Data_Abate", "v_dt_abate"},
        {&MapeamentoClassificacaoCarcaca, "in_dif", "in_dif"},
        {&MapeamentoClassificacaoCarcaca, "id_contusao", "in_flag_contusao"},
        {&MapeamentoEscalaAbate, "SEQUENCIA", "nr_escala_abate"},
        {&MapeamentoPesagem, "SEQUENCIA", "in_nr_sequencial"},
    };
    for (const Caso& c : casos) {
        const TDeDadosParaJSON* e = (*c.tabela)->Localiza(c.chave);
        ASSERT_NE(e, nullptr) << c.chave;
        EXPECT_EQ(e->NomeColunaAPI(), QString::fromLatin1(c.api)) << c.chave;
    }
    // A key missing from this table gives a null entry and not an exception, and a near match such
    // as "PESO_" gives -1, so matching is never by prefix.
    EXPECT_EQ(MapeamentoPesagem->Localiza("ID_LOTE_ECOTRACE"), nullptr);
    EXPECT_EQ(MapeamentoPesagem->IndexOf("PESO_"), -1);

    // The weighing map is the first four rows of the weighing-with-lot map, in separate entries.
    for (int i = 0; i < MapeamentoPesagem->Count(); ++i) {
        EXPECT_EQ(linha(*MapeamentoPesagem, i), linha(*MapeamentoPesagemLote, i));
        // Rows are equal but the objects differ, so each map owns its own entries.
        EXPECT_NE(MapeamentoPesagem->Objects(i), MapeamentoPesagemLote->Objects(i));
    }
    // Each classification entry's API name starts with "in_" and each supplier-lot entry's with
    // "v_".
    for (int i = 0; i < MapeamentoClassificacaoCarcaca->Count(); ++i)
        EXPECT_TRUE(MapeamentoClassificacaoCarcaca->Objects(i)->NomeColunaAPI().startsWith("in_")) << i;
    for (int i = 0; i < MapeamentoLoteFornecedor->Count(); ++i)
        EXPECT_TRUE(MapeamentoLoteFornecedor->Objects(i)->NomeColunaAPI().startsWith("v_")) << i;
}

// This is a plain TEST without the fixture, so the maps start unbuilt unless an earlier test left
// them built.
TEST(FieldMapsLifetime, BuiltOnceFreedCompletelyAndRebuildable)
{
    ASSERT_EQ(MapeamentoEscalaAbate, nullptr);
    // A release before any build must leave the count at zero and must not fail.
    FinalizaMapeamentosJSON(); // never built: skipped
    EXPECT_EQ(TDeDadosParaJSON::instancias(), 0);

    InicializaMapeamentosJSON();
    TListaMapeamento* primeira = MapeamentoLadoCarcaca;
    // Records the live entry count so the second start-up can be shown to add none.
    const int vivas = TDeDadosParaJSON::instancias();
    // Only the first start-up builds; later calls keep the same list objects and entries.
    InicializaMapeamentosJSON(); // second reference of the unit: nothing rebuilt
    EXPECT_EQ(MapeamentoLadoCarcaca, primeira);
    EXPECT_EQ(TDeDadosParaJSON::instancias(), vivas);

    FinalizaMapeamentosJSON();
    EXPECT_EQ(TDeDadosParaJSON::instancias(), 0);
    // Release resets every global to null, which lets a later start-up rebuild them.
    for (const TabelaEsperada& t : kTabelas)
        EXPECT_EQ(*t.variavel, nullptr) << t.nome;
    FinalizaMapeamentosJSON(); // a second release does nothing
    EXPECT_EQ(TDeDadosParaJSON::instancias(), 0);

    // After a full release the maps can be built again with the same contents, shown here by the
    // 36 rows of the slaughter-schedule map.
    InicializaMapeamentosJSON();
    EXPECT_EQ(MapeamentoEscalaAbate->Count(), 36);
    FinalizaMapeamentosJSON();
}

TEST(FieldMapEntry, PropertiesReadAndWriteTheFields)
{
    const QString coluna = "PESO";
    // The constructor takes the data-set column, the API name and the kind; the data-set column
    // has no setter here and keeps its constructor value.
    TDeDadosParaJSON e(coluna, "in_peso", TJSONTipoCampo::tpNumeric);
    // Fixes the enum's layout: money is value 6 and the type takes one byte.
    EXPECT_EQ(static_cast<int>(TJSONTipoCampo::tpMoney), 6);
    EXPECT_EQ(sizeof(TJSONTipoCampo), 1u);
    e.setNomeColunaAPI("peso_kg");
    e.setTipoDoCampoJSON(TJSONTipoCampo::tpMoney);
    EXPECT_EQ(e.NomeColunaDataSet(), "PESO");
    EXPECT_EQ(e.NomeColunaAPI(), "peso_kg");
    EXPECT_EQ(e.TipoDoCampoJSON(), TJSONTipoCampo::tpMoney);
}
