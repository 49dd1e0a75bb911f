// The two search dialogs on a hand-made plant database: real widgets under offscreen, driven
// with QTest keys and clicks from inside their modal loop.
#include "janela_pesquisa.h"
#include "tests/reports/ph_register/planta_teste.h"

#include "platform/ui/message_box.h"
#include "search/PesquisasGlobais.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace ph_teste;
using pesquisa_teste::NaJanela;

namespace {

const QString kDestinos = QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\", d.ativo from "
                                         "tavro_pec.destino_abate d order by d.prioridade");

// Destinations UE, CHI, RUS, ARA (inactive) and MI, in that order of priority.
class Pesquisa : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.empresa(1);
        destino(1, "UE", "União Europeia", 1);
        destino(2, "CHI", "China", 1);
        destino(3, "RUS", "Rússia", 1);
        destino(4, "ARA", "ARÁBIA", 0);
        destino(5, "MI", "Mercado d''Oeste", 1);
        lib = p.biblioteca(1);
        multipla = std::make_unique<TF_PesquisaGlobal7Report>(nullptr, &lib->DBXConnection);
        unica = std::make_unique<TF_PesquisaGlobal7>(nullptr, &lib->DBXConnection);
    }

    void destino(int id, const std::string& sigla, const std::string& descricao, int ativo)
    {
        p.sql("INSERT INTO TAVRO_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO, "
              "PRIORIDADE) VALUES (" +
              std::to_string(id) + ", '" + sigla + "', '" + descricao + "', 'P', " + std::to_string(ativo) + ", " +
              std::to_string(id) + ")");
    }

    // Opens the multi-select dialog on kDestinos (marks on) and runs the action inside it.
    std::optional<QStringList> abreMultipla(const std::function<void(TF_PesquisaGlobal7Report&)>& acao,
                                            const QString& sql = kDestinos, bool multiplas = true)
    {
        multipla->parametrosPesquisa.Sql = sql;
        multipla->parametrosPesquisa.utilizaMultiplasSelecao = multiplas;
        NaJanela roteiro(*multipla, [&](QDialog&) { acao(*multipla); });
        auto r = multipla->Open();
        ficouAberta = roteiro.ficouAberta;
        executou = roteiro.executou;
        return r;
    }

    db::Variant abreUnica(const std::function<void(TF_PesquisaGlobal7&)>& acao, const QString& sql, int resultado = 2,
                          int campo = 3, int operador = 3, pgStyle estilo = pgWordSearch, const QString& ordem = {})
    {
        NaJanela roteiro(*unica, [&](QDialog&) { acao(*unica); });
        auto r = unica->Open(sql, resultado, campo, operador, estilo, ordem);
        ficouAberta = roteiro.ficouAberta;
        executou = roteiro.executou;
        return r;
    }

    // The values of one column of the grid, in the order shown.
    static QStringList coluna(QTableView* grade, int c)
    {
        QStringList out;
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            out << grade->model()->index(r, c).data().toString();
        return out;
    }

    // A key pressed in a control that has the focus.
    static void tecla(QWidget* w, Qt::Key k)
    {
        w->setFocus();
        QTest::keyClick(w, k);
    }

    // Types a search into the bar and presses Enter in the search box.
    template <class D>
    static void procura(D& d, const QString& campo, const QString& operador, QRadioButton* caixa, const QString& valor)
    {
        d.ComboBox1->setCurrentIndex(d.ComboBox1->findText(campo));
        d.ComboBox2->setCurrentIndex(d.ComboBox2->findText(operador));
        caixa->setChecked(true);
        d.Word_Search->setText(valor);
        d.Word_Search->setFocus();
        QTest::keyClick(d.Word_Search, Qt::Key_Return);
    }

    PlantaTeste p;
    std::unique_ptr<TGlobal_Library> lib;
    std::unique_ptr<TF_PesquisaGlobal7Report> multipla;
    std::unique_ptr<TF_PesquisaGlobal7> unica;
    ui::MessageRecorder mensagens;
    bool ficouAberta = false;
    bool executou = false;
};

TEST(Predicado, ValueIsOneQuotedLiteralAndCaseChangesEveryLetter)
{
    struct Caso {
        pesquisa::Caixa caixa;
        QString coluna, operador, valor, linha;
    };
    const Caso casos[] = {
        {pesquisa::Caixa::Maiusculas, "Descrição", "Contendo", " rú ", "WHERE Upper(\"Descrição\") LIKE '%RÚ%' "},
        {pesquisa::Caixa::Minusculas, "A", "Iniciado", "ÁB\t", "WHERE Lower(\"A\") LIKE 'áb%' "},
        {pesquisa::Caixa::Maiusculas, "N", "=", "gonçalves ção", "WHERE Upper(\"N\") = 'GONÇALVES ÇÃO' "},
        {pesquisa::Caixa::Minusculas, "N", "=", "ÉÇÕ Ü", "WHERE Lower(\"N\") = 'éçõ ü' "},
        {pesquisa::Caixa::Identico, "a b", "Finalizado", "x'y", "WHERE \"a b\" LIKE '%x''y' "},
        {pesquisa::Caixa::Identico, "N", "<=", "5", "WHERE \"N\" <= '5' "},
        {pesquisa::Caixa::Identico, "N", "", "5", "WHERE \"N\"  '5' "},
        {pesquisa::Caixa::Identico, "q\"x", "=", "') OR 1=1 --", "WHERE \"q\"\"x\" = ''') OR 1=1 --' "},
        {pesquisa::Caixa::Maiusculas, "C", "Contendo", "'; DROP TABLE T; /* Clausula WHERE */",
         "WHERE Upper(\"C\") LIKE '%''; DROP TABLE T; /* CLAUSULA WHERE */%' "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(pesquisa::LinhaCondicao(c.caixa, c.coluna, c.operador, c.valor), c.linha) << c.valor.toStdString();
    // An operator that is not one of the dialog's comparisons never reaches the statement.
    EXPECT_THROW(pesquisa::Predicado(QStringLiteral("= 1 OR 1 ="), QStringLiteral("x")), std::exception);
}

// Operator x case option x value: the rows listed, the single row confirmed at once, or nothing.
TEST_F(Pesquisa, SearchTable)
{
    struct Caso {
        const char* campo;
        const char* operador;
        int caixa; // 0 capitals, 1 small letters, 2 as typed
        QString valor;
        QStringList lista;  // rows left listed (two or more)
        QString confirmado; // the one row confirmed at once
    };
    const QStringList ativos{"UE", "CHI", "RUS", "MI"};
    const Caso casos[] = {
        {"Descrição", "Contendo", 0, "a", ativos, {}},
        {"Descrição", "Iniciado", 0, "rú", {}, "RUS"}, // every letter changes case, as in the database
        {"Descrição", "Contendo", 1, "ÁBIA", {}, {}},  // inactive ARÁBIA is not listed
        {"Descrição", "Finalizado", 1, "ÃO EUROPEIA", {}, "UE"},
        {"Descrição", "Iniciado", 2, "Rú", {}, "RUS"},
        {"Descrição", "Finalizado", 1, "IA", {"UE", "RUS"}, {}},
        {"Descrição", "=", 2, "China", {}, "CHI"},
        {"Descrição", "<>", 2, "China", {"UE", "RUS", "MI"}, {}},
        {"Destino", ">=", 2, "R", {"UE", "RUS"}, {}},
        {"Destino", "<", 2, "C", {}, {}},
        {"Descrição", "Contendo", 0, "'", {}, "MI"},
        {"Descrição", "Contendo", 2, "%", ativos, {}},
        {"Descrição", "Contendo", 2, "", ativos, {}},
        // Hostile texts stay one literal: nothing matches them and nothing fails.
        {"Descrição", "Contendo", 2, "') OR 1=1 --", {}, {}},
        {"Destino", "=", 2, "x' OR '1'='1", {}, {}},
        {"Descrição", "Contendo", 0, "'; DELETE FROM TAVRO_PEC.DESTINO_ABATE; --", {}, {}},
        {"Descrição", "Contendo", 2, "/* Clausula ORDER BY */ */ --", {}, {}},
        {"Descrição", "Iniciado", 2, QString(5000, u'\''), {}, {}},
        {"Descrição", "Contendo", 2, "ção€😀\\", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.left(40).toStdString() + " " + c.operador);
        multipla->Word_Search->clear();
        mensagens.clear();
        QStringList listados;
        const auto r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
            QRadioButton* caixas[] = {d.RadioMaiuscula, d.RadioMinuscula, d.RadioIdentico};
            procura(d, QString::fromUtf8(c.campo), QString::fromUtf8(c.operador), caixas[c.caixa], c.valor);
            if (!d.isVisible())
                return;
            listados = coluna(d.cxGrid1, 1);
            if (listados.size() >= 2) {
                // Two or more rows: the search box keeps the focus, the first row is current.
                EXPECT_EQ(d.focusWidget(), d.Word_Search);
                EXPECT_EQ(d.cdsMain.recNo(), 1);
            }
            tecla(d.cxGrid1, Qt::Key_Escape);
        });
        EXPECT_TRUE(executou);
        EXPECT_FALSE(ficouAberta);
        EXPECT_TRUE(mensagens.messages().empty())
            << (mensagens.messages().empty() ? "" : mensagens.messages()[0].text.toStdString());
        if (!c.confirmado.isEmpty()) {
            ASSERT_TRUE(r.has_value());
            EXPECT_EQ(*r, QStringList{c.confirmado});
        } else {
            EXPECT_FALSE(r.has_value());
            EXPECT_EQ(listados, c.lista);
        }
    }
    // The table the hostile texts aimed at is whole.
    db::Query q(&lib->DBXConnection);
    q.setSqlText(QStringLiteral("SELECT COUNT(*) N FROM TAVRO_PEC.DESTINO_ABATE"));
    q.open();
    EXPECT_EQ(q.field(0).asInteger(), 5);
}

// The query text: the caller's statement inside the wrapper, the condition between the markers,
// one condition line however many searches, the active-state line after the ORDER BY marker.
TEST_F(Pesquisa, QueryTextKeepsOneConditionBetweenTheMarkers)
{
    abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        procura(d, "Destino", "Contendo", d.RadioMaiuscula, "u");
        procura(d, "Descrição", "Iniciado", d.RadioIdentico, "C'h");
        EXPECT_EQ(d.query.sql(),
                  (QStringList{"SELECT T.*  FROM (", kDestinos, ") T ", "/* Clausula WHERE */",
                               "WHERE \"Descrição\" LIKE 'C''h%' ", "/* Clausula ORDER BY */", " AND \"ATIVO\" = 1 "}));
        d.chkInativos->setChecked(true);
        EXPECT_EQ(d.query.sql().last(), QString());
        d.chkAtivos->setChecked(false);
        EXPECT_EQ(d.query.sql().last(), u" AND \"ATIVO\" = 0 "_qs);
        tecla(d.Word_Search, Qt::Key_Escape);
    });
}

TEST_F(Pesquisa, CancelReturnsNothingEvenAfterMarks)
{
    const std::function<void(TF_PesquisaGlobal7Report&)> cancelamentos[] = {
        [](TF_PesquisaGlobal7Report& d) { d.B_Cancela->click(); },
        [](TF_PesquisaGlobal7Report& d) { tecla(d.cxGrid1, Qt::Key_Escape); },
        [](TF_PesquisaGlobal7Report& d) { d.Cancela1->trigger(); },
        [](TF_PesquisaGlobal7Report& d) { d.close(); },
    };
    for (const auto& cancela : cancelamentos) {
        const auto r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
            d.b_SelecionarTodos->click();
            cancela(d);
        });
        EXPECT_TRUE(executou);
        EXPECT_FALSE(r.has_value());
        // The parameters are back at their defaults.
        EXPECT_TRUE(multipla->parametrosPesquisa.Sql.isEmpty());
        EXPECT_FALSE(multipla->parametrosPesquisa.utilizaMultiplasSelecao);
    }
    for (const auto& cancela :
         {std::function<void(TF_PesquisaGlobal7&)>([](TF_PesquisaGlobal7& d) { d.B_Cancela->click(); }),
          std::function<void(TF_PesquisaGlobal7&)>([](TF_PesquisaGlobal7& d) { tecla(d.DBGrid1, Qt::Key_Escape); }),
          std::function<void(TF_PesquisaGlobal7&)>([](TF_PesquisaGlobal7& d) { d.Cancela1->trigger(); })}) {
        EXPECT_TRUE(abreUnica(cancela, kDestinos).isNull());
        EXPECT_TRUE(executou);
    }
}

TEST_F(Pesquisa, MarksAndDoubleClick)
{
    // Marks by mouse on the check boxes, then Enter in the grid confirms: the marked rows.
    auto r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_EQ(d.cxGrid1->model()->headerData(0, Qt::Horizontal).toString(), QString());
        // The mark of the third row by mouse, of the first by the space bar on another cell.
        const QRect celula = d.cxGrid1->visualRect(d.cxGrid1->model()->index(2, 0));
        QTest::mouseClick(d.cxGrid1->viewport(), Qt::LeftButton, {}, celula.center());
        d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(0, 2));
        tecla(d.cxGrid1, Qt::Key_Space);
        tecla(d.cxGrid1, Qt::Key_Space);
        tecla(d.cxGrid1, Qt::Key_Space);
        tecla(d.cxGrid1, Qt::Key_Return);
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (QStringList{"UE", "RUS"}));

    // A double-click marks its row and confirms, keeping the marks made before.
    r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        d.cxGrid1->model()->setData(d.cxGrid1->model()->index(3, 0), Qt::Checked, Qt::CheckStateRole);
        const QRect celula = d.cxGrid1->visualRect(d.cxGrid1->model()->index(1, 1));
        pesquisa_teste::duploClique(d.cxGrid1->viewport(), celula.center());
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (QStringList{"CHI", "MI"}));

    // Mark all, unmark all and invert act on the rows shown; OK with none marked: empty list.
    r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        d.b_SelecionarTodos->click();
        EXPECT_EQ(coluna(d.cxGrid1, 0).size(), 4);
        d.b_DesmarcarTodos->click();
        d.cxGrid1->model()->setData(d.cxGrid1->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        d.b_InverterSelecao->click();
        EXPECT_EQ(d.cxGrid1->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
        d.B_OK->click();
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (QStringList{"CHI", "RUS", "MI"}));

    r = abreMultipla([&](TF_PesquisaGlobal7Report& d) { d.OK1->trigger(); });
    ASSERT_TRUE(r.has_value());
    EXPECT_TRUE(r->isEmpty());

    // Localizar keeps the marks: a row listed again shows its mark, a row the search left out
    // is still returned, a mark taken off after a search stays off.
    r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        d.b_SelecionarTodos->click();
        procura(d, "Descrição", "Contendo", d.RadioMaiuscula, "i");
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"UE", "CHI", "RUS"}));
        auto marca = [&](int linha) { return d.cxGrid1->model()->index(linha, 0).data(Qt::CheckStateRole).toInt(); };
        for (int linha = 0; linha < 3; ++linha)
            EXPECT_EQ(marca(linha), Qt::Checked) << linha;
        d.cxGrid1->model()->setData(d.cxGrid1->model()->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
        procura(d, "Descrição", "Contendo", d.RadioIdentico, "");
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"UE", "CHI", "RUS", "MI"}));
        EXPECT_EQ(marca(1), Qt::Unchecked);
        EXPECT_EQ(marca(3), Qt::Checked);
        procura(d, "Descrição", "Contendo", d.RadioMaiuscula, "i");
        d.B_OK->click();
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, (QStringList{"UE", "RUS", "MI"}));

    // Single-choice mode: no mark column; the current row's first column.
    r = abreMultipla(
        [&](TF_PesquisaGlobal7Report& d) {
            EXPECT_TRUE(d.cxGrid1->isColumnHidden(0));
            EXPECT_FALSE(d.pnlMultiplasSelecao->isVisible());
            d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(2, 1));
            d.B_OK->click();
        },
        QStringLiteral("select d.sigla \"Destino\", d.descricao from tavro_pec.destino_abate d where d.prioridade <> 4 "
                       "order by d.prioridade"),
        false);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringList{"RUS"});
}

// Every column shown is at least as wide as its bold title and its widest value; the mark
// column keeps its 41 pixels.
static void colunasCabem(QTableView* g, int primeira)
{
    QHeaderView* h = g->horizontalHeader();
    for (int c = primeira; c < g->model()->columnCount(); ++c) {
        if (g->isColumnHidden(c))
            continue;
        EXPECT_GE(h->sectionSize(c), h->sectionSizeHint(c)) << "title of column " << c;
        EXPECT_GE(h->sectionSize(c), static_cast<QAbstractItemView*>(g)->sizeHintForColumn(c))
            << "values of column " << c;
    }
}

TEST_F(Pesquisa, ColumnsFitTheirTitlesAndValues)
{
    destino(6, "LONGO", "Destino de nome muito comprido para caber na coluna sem ajuste algum", 1);
    abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_EQ(d.size(), QSize(526, 380));
        EXPECT_EQ(d.cxGrid1->horizontalHeader()->sectionSize(0), 41);
        colunasCabem(d.cxGrid1, 1);
        d.B_Cancela->click();
    });
    abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            colunasCabem(d.DBGrid1, 0);
            d.B_Cancela->click();
        },
        QStringLiteral("select d.sigla \"Destino\", d.descricao \"Descrição do destino\", d.prioridade, d.tipo_destino "
                       "\"t\" from tavro_pec.destino_abate d"));
}

TEST_F(Pesquisa, ActiveAndInactiveBoxes)
{
    const auto r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_TRUE(d.pnlAtivo->isVisible());
        EXPECT_TRUE(d.chkAtivos->isChecked());
        EXPECT_FALSE(d.chkInativos->isChecked());
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"UE", "CHI", "RUS", "MI"}));
        // The active-state column is neither shown nor searchable, nor is the mark.
        EXPECT_EQ(d.ComboBox1->count(), 2);
        EXPECT_EQ(d.ComboBox1->currentText(), u"Descrição"_qs);
        EXPECT_EQ(d.ComboBox2->currentText(), u"Contendo"_qs);
        EXPECT_EQ(d.cxGrid1->model()->columnCount(), 3);

        // Only inactive rows: one row left, and the window stays open.
        d.chkInativos->setChecked(true);
        d.chkAtivos->setChecked(false);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(coluna(d.cxGrid1, 1), QStringList{"ARA"});
        EXPECT_EQ(d.cxGrid1->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        // Both: every row; the active ones black.
        d.chkAtivos->setChecked(true);
        EXPECT_EQ(coluna(d.cxGrid1, 1).size(), 5);
        EXPECT_EQ(d.cxGrid1->model()->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
        // Neither: the search shows the message and changes nothing.
        mensagens.clear();
        d.chkAtivos->setChecked(false);
        d.chkInativos->setChecked(false);
        EXPECT_EQ(mensagens.messages().size(), 1u);
        tecla(d.cxGrid1, Qt::Key_F3);
        ASSERT_EQ(mensagens.messages().size(), 2u);
        EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Information);
        EXPECT_EQ(mensagens.messages()[0].text, u"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"_qs);
        EXPECT_TRUE(d.isVisible());
        d.B_Cancela->click();
    });
    EXPECT_FALSE(r.has_value());
    EXPECT_FALSE(ficouAberta);

    // The letters ATIVO anywhere bring the strip; a statement without them has none.
    abreMultipla(
        [&](TF_PesquisaGlobal7Report& d) {
            EXPECT_FALSE(d.pnlAtivo->isVisible());
            EXPECT_EQ(coluna(d.cxGrid1, 1).size(), 5);
            d.B_Cancela->click();
        },
        QStringLiteral("select 0 SEL, d.sigla \"Destino\", d.descricao \"Descrição\" from tavro_pec.destino_abate d "
                       "order by d.prioridade"));
}

TEST_F(Pesquisa, FirstSearchConfirmsASingleRowAtOnce)
{
    // The text left from the last call is searched at show: one row closes the window.
    multipla->Word_Search->setText(QStringLiteral("chi"));
    multipla->RadioMaiuscula->setChecked(true);
    auto r = abreMultipla([](TF_PesquisaGlobal7Report&) { ADD_FAILURE() << "the window stayed open"; });
    EXPECT_FALSE(executou);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringList{"CHI"});
}

TEST_F(Pesquisa, CarriesTextCaseAndButtonOverCalls)
{
    abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        d.RadioMinuscula->setChecked(true);
        d.Word_Search->setText(QStringLiteral("a"));
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        d.B_Cancela->click();
    });
    abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_EQ(d.Word_Search->text(), u"a"_qs);
        EXPECT_EQ(d.Word_Search->selectedText(), u"a"_qs);
        EXPECT_EQ(d.focusWidget(), d.Word_Search);
        EXPECT_TRUE(d.RadioMinuscula->isChecked());
        EXPECT_TRUE(d.B_Localiza->isEnabled());
        // The first search used them: lower case, "Contendo" on Descrição.
        EXPECT_EQ(d.query.sql().at(4), u"WHERE Lower(\"Descrição\") LIKE '%a%' "_qs);
        d.Word_Search->clear();
        EXPECT_FALSE(d.B_Localiza->isEnabled());
        d.B_Cancela->click();
    });
    // The single-choice dialog keeps its own.
    abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            d.RadioIdentico->setChecked(true);
            d.Word_Search->setText(QStringLiteral("Ch"));
            d.B_Cancela->click();
        },
        kDestinos);
    abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            EXPECT_EQ(d.Word_Search->selectedText(), u"Ch"_qs);
            EXPECT_TRUE(d.RadioIdentico->isChecked());
            d.B_Cancela->click();
        },
        kDestinos);
}

// The text and case option typed for one list do not follow into another list (the lots after
// the destinations): it opens with an empty search in capitals.
TEST_F(Pesquisa, AnotherListStartsWithAnEmptySearch)
{
    const QString siglas =
        QStringLiteral("select 0 SEL, d.sigla \"Sigla\", d.descricao \"Nome\" from tavro_pec.destino_abate d");
    abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        d.RadioMinuscula->setChecked(true);
        d.Word_Search->setText(QStringLiteral("a"));
        d.B_Cancela->click();
    });
    abreMultipla(
        [&](TF_PesquisaGlobal7Report& d) {
            EXPECT_EQ(d.Word_Search->text(), QString());
            EXPECT_TRUE(d.RadioMaiuscula->isChecked());
            EXPECT_FALSE(d.B_Localiza->isEnabled());
            EXPECT_EQ(coluna(d.cxGrid1, 1).size(), 5); // the first search listed everything
            d.B_Cancela->click();
        },
        siglas);
    // the single-choice dialog alike
    abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            d.RadioIdentico->setChecked(true);
            d.Word_Search->setText(QStringLiteral("Ch"));
            d.B_Cancela->click();
        },
        kDestinos);
    abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            EXPECT_EQ(d.Word_Search->text(), QString());
            EXPECT_TRUE(d.RadioMaiuscula->isChecked());
            d.B_Cancela->click();
        },
        siglas);
}

TEST_F(Pesquisa, FailuresLeaveAnEmptyGridAndTheCursorRestored)
{
    // A search the database rejects (no column chosen): the error box, the window stays.
    const auto r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        mensagens.clear();
        d.ComboBox1->setCurrentIndex(-1);
        d.Word_Search->setText(QStringLiteral("x"));
        d.B_Localiza->click();
        ASSERT_EQ(mensagens.messages().size(), 1u);
        EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
        EXPECT_FALSE(mensagens.messages()[0].text.contains(u"destino_abate"_qs, Qt::CaseInsensitive));
        EXPECT_EQ(d.cxGrid1->model()->rowCount(), 0);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(d.isVisible());
        // The next search works again.
        procura(d, "Destino", "=", d.RadioIdentico, "UE");
    });
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(*r, QStringList{"UE"});

    // A statement that cannot be opened: no window, no message, nothing returned, defaults back.
    mensagens.clear();
    EXPECT_FALSE(abreMultipla([](TF_PesquisaGlobal7Report&) {}, QStringLiteral("select x from nada")).has_value());
    EXPECT_FALSE(executou);
    EXPECT_TRUE(mensagens.messages().empty());
    EXPECT_TRUE(multipla->parametrosPesquisa.Sql.isEmpty());

    // The single-choice dialog lets the failure leave, with no window shown.
    EXPECT_THROW(abreUnica([](TF_PesquisaGlobal7&) {}, QStringLiteral("select x from nada")), std::exception);
    EXPECT_FALSE(executou);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Pesquisa, SingleChoiceSortsByTitleAndKeepsTheCondition)
{
    const QString sql = QStringLiteral(
        "select d.sigla \"Destino\", d.descricao \"Descrição\" from tavro_pec.destino_abate d order by d.prioridade");
    const db::Variant v = abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            EXPECT_EQ(d.windowTitle(), u"Pesquisa "_qs);
            EXPECT_EQ(d.size(), QSize(506, 360));
            EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"UE", "CHI", "RUS", "ARA", "MI"}));
            procura(d, "Descrição", "Contendo", d.RadioMaiuscula, "i");
            EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"UE", "CHI", "RUS", "ARA"}));
            EXPECT_EQ(d.focusWidget(), d.Word_Search);
            // A click on the Destino title sorts by it and keeps the condition.
            QHeaderView* h = d.DBGrid1->horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(0) + 5, h->height() / 2));
            EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"ARA", "CHI", "RUS", "UE"}));
            EXPECT_EQ(d.query.sql().last(), u"ORDER BY \"Destino\""_qs);
            // A later search keeps the order; still one condition line.
            procura(d, "Descrição", "Contendo", d.RadioMaiuscula, "a");
            EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"ARA", "CHI", "MI", "RUS", "UE"}));
            EXPECT_EQ(d.query.sql().filter(u"WHERE"_qs).size(), 2); // the marker and one condition
            // A search with no row: the grid empty; the focus goes to the grid.
            procura(d, "Destino", "=", d.RadioIdentico, "XX");
            EXPECT_EQ(d.DBGrid1->model()->rowCount(), 0);
            EXPECT_EQ(d.focusWidget(), d.DBGrid1);
            procura(d, "Descrição", "Contendo", d.RadioMaiuscula, "a");
            d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(1, 1));
            tecla(d.DBGrid1, Qt::Key_Return); // Enter in the grid confirms
        },
        sql, 2, 2, 3);
    EXPECT_FALSE(ficouAberta);
    EXPECT_EQ(v.toText(), u"China"_qs);

    // One row found closes with that row's value, in the column's own type.
    const db::Variant n =
        abreUnica([&](TF_PesquisaGlobal7& d) { procura(d, "Destino", "=", d.RadioIdentico, "RUS"); },
                  QStringLiteral("select d.sigla \"Destino\", d.prioridade from tavro_pec.destino_abate d"), 2);
    EXPECT_TRUE(n.isNumeric());
    EXPECT_EQ(n.toInt64(), 3);

    // Confirming an empty list returns null.
    EXPECT_TRUE(abreUnica(
                    [&](TF_PesquisaGlobal7& d) {
                        procura(d, "Destino", "=", d.RadioIdentico, "XX");
                        d.B_OK->click();
                    },
                    sql)
                    .isNull());
}

// A click on a title in the multi-select dialog sorts as in the single-choice one (ascending by
// that column, the condition kept), and the marks made before stay on their rows.
TEST_F(Pesquisa, MultiSelectSortsByTitleAndKeepsTheMarks)
{
    auto titulo = [](QTableView* grade, int c) {
        QHeaderView* h = grade->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
    };
    auto r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"UE", "CHI", "RUS", "MI"})); // active ones, as listed
        // Marks on CHI and MI, then CHI current.
        d.cxGrid1->model()->setData(d.cxGrid1->model()->index(1, 0), Qt::Checked, Qt::CheckStateRole);
        d.cxGrid1->model()->setData(d.cxGrid1->model()->index(3, 0), Qt::Checked, Qt::CheckStateRole);
        d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(1, 1));
        titulo(d.cxGrid1, 1); // Destino
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"CHI", "MI", "RUS", "UE"}));
        QStringList marcados;
        for (int l = 0; l < d.cxGrid1->model()->rowCount(); ++l)
            if (d.cxGrid1->model()->index(l, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
                marcados << d.cxGrid1->model()->index(l, 1).data().toString();
        EXPECT_EQ(marcados, (QStringList{"CHI", "MI"}));
        EXPECT_EQ(d.cdsMain.fieldByName(u"Destino"_qs).asString(), u"CHI"_qs); // still the current row
        titulo(d.cxGrid1, 2);                                                  // Descrição
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"CHI", "MI", "RUS", "UE"}));
        // Inactive rows too: the order holds for the search the box runs, and so do the marks.
        d.chkInativos->setChecked(true);
        EXPECT_EQ(coluna(d.cxGrid1, 2),
                  (QStringList{"ARÁBIA", "China", "Mercado d'Oeste", "Rússia", "União Europeia"}));
        d.cxGrid1->model()->setData(d.cxGrid1->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        titulo(d.cxGrid1, 0); // the marks: unmarked rows first
        QStringList desmarcados = coluna(d.cxGrid1, 1).mid(0, 2);
        desmarcados.sort();
        EXPECT_EQ(desmarcados, (QStringList{"RUS", "UE"}));
        d.B_OK->click();
    });
    EXPECT_FALSE(ficouAberta);
    ASSERT_TRUE(r.has_value());
    QStringList escolhidos = *r;
    escolhidos.sort();
    EXPECT_EQ(escolhidos, (QStringList{"ARA", "CHI", "MI"}));
    EXPECT_TRUE(mensagens.messages().empty());

    // The next call lists its statement in the statement's own order.
    r = abreMultipla([&](TF_PesquisaGlobal7Report& d) {
        EXPECT_EQ(coluna(d.cxGrid1, 1), (QStringList{"UE", "CHI", "RUS", "MI"}));
        d.B_Cancela->click();
    });
    EXPECT_FALSE(r.has_value());
}

// A disabled Localizar shows a greyed caption, not the navy of an enabled one; in both dialogs.
TEST_F(Pesquisa, DisabledLocalizarCaptionIsGreyed)
{
    const QColor navy(0, 0, 128);
    auto temNavy = [&](QWidget* w) {
        const QImage img = w->grab().toImage();
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == navy)
                    return true;
        return false;
    };
    for (TPesquisaBase* d : std::initializer_list<TPesquisaBase*>{multipla.get(), unica.get()}) {
        SCOPED_TRACE(d->objectName().toStdString());
        d->show();
        d->Word_Search->clear();
        ASSERT_FALSE(d->B_Localiza->isEnabled());
        EXPECT_FALSE(temNavy(d->B_Localiza));
        EXPECT_TRUE(temNavy(d->B_OK)); // the enabled buttons keep their navy captions
        d->Word_Search->setText(u"UE"_qs);
        ASSERT_TRUE(d->B_Localiza->isEnabled());
        EXPECT_TRUE(temNavy(d->B_Localiza));
        d->hide();
    }
}

TEST_F(Pesquisa, SingleChoiceHidesRowidButCountsIt)
{
    const QString sql = QStringLiteral("select d.sigla \"Destino\", rowid, d.descricao from tavro_pec.destino_abate d "
                                       "where d.ativo = 1 order by d.prioridade");
    const db::Variant v = abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            EXPECT_TRUE(d.DBGrid1->isColumnHidden(1));
            EXPECT_EQ(d.ComboBox1->count(), 2);
            EXPECT_EQ(d.ComboBox1->itemText(1), u"DESCRICAO"_qs); // DefaultField 3 counts ROWID
            EXPECT_EQ(d.ComboBox1->currentIndex(), 1);
            EXPECT_EQ(d.ComboBox2->currentText(), u"="_qs);
            d.DBGrid1->setCurrentIndex(d.DBGrid1->model()->index(2, 0));
            d.B_OK->click();
        },
        sql, 2, 3, 4);
    EXPECT_EQ(v.toInt64(), 3); // the ROWID of Rússia, column 2

    // DefaultField on ROWID leaves no column selected; pgSingle has no search bar and F3 does
    // nothing; the focus starts in the grid; the given order applies.
    const db::Variant w = abreUnica(
        [&](TF_PesquisaGlobal7& d) {
            EXPECT_FALSE(d.Panel1->isVisible());
            EXPECT_FALSE(d.B_Localiza->isVisible());
            EXPECT_EQ(d.focusWidget(), d.DBGrid1);
            const QStringList antes = d.query.sql();
            tecla(d.DBGrid1, Qt::Key_F3);
            EXPECT_EQ(d.query.sql(), antes);
            EXPECT_EQ(coluna(d.DBGrid1, 0), (QStringList{"CHI", "MI", "RUS", "UE"}));
            tecla(d.DBGrid1, Qt::Key_Return);
        },
        sql, 1, 2, 0, pgSingle, QStringLiteral(" Destino\t"));
    EXPECT_EQ(w.toText(), u"CHI"_qs);
}

TEST(PesquisasGlobais, CreatedAfterTheDataModuleAndDestroyedInOrder)
{
    PlantaTeste p;
    auto lib = p.biblioteca(1);
    TGlobal_Library* anterior = Global_Library;
    Global_Library = lib.get();
    CriaPesquisasGlobais(nullptr);
    ASSERT_NE(F_PesquisaGlobal7, nullptr);
    ASSERT_NE(F_PesquisaGlobal7Report, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report->parametrosPesquisa.DefaultOperator.toInt64(), 3);
    QPointer<QWidget> unica = F_PesquisaGlobal7, multipla = F_PesquisaGlobal7Report;
    DestroiPesquisasGlobais();
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    EXPECT_TRUE(unica.isNull());
    EXPECT_TRUE(multipla.isNull());
    DestroiPesquisasGlobais(); // twice is harmless

    // An owner that goes first takes the dialogs and their references with it.
    auto dono = std::make_unique<QWidget>();
    CriaPesquisasGlobais(dono.get());
    EXPECT_EQ(F_PesquisaGlobal7->parentWidget(), dono.get());
    dono.reset();
    EXPECT_EQ(F_PesquisaGlobal7, nullptr);
    EXPECT_EQ(F_PesquisaGlobal7Report, nullptr);
    DestroiPesquisasGlobais();
    Global_Library = anterior;
}

} // namespace
