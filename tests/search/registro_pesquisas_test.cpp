// The pH register window's destination, lot and chamber searches through the shared
// multi-select dialog, on a demo plant day: F3 and the buttons, picks by mouse and keyboard, the
// lines appended to the memos and printed in the report's filter block.
#include "janela_pesquisa.h"

#include "data/U_Global_Library.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/settings.h"
#include "platform/ui/message_box.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"
#include "search/PesquisasGlobais.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

using pesquisa_teste::NaJanela;

namespace {

// Fixture for the pH register window. Each test opens its own connection to the demo plant file,
// installs it as Global_Library, creates the global search dialogs and shows a register window
// with the slaughter date filled in. TearDown undoes these steps in reverse.
class Registro : public teste::DemoPlantSuite<Registro> {
public:
    // The demo day matches the slaughter date that SetUp types into the window, so the lot
    // searches list that day's lots.
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 1200;
        o.date = QDate(2026, 12, 14);
        o.seed = 3;
        return o;
    }

protected:
    void SetUp() override
    {
        plantdb::embeddedDriver();
        TConfiguracaoLibrary c;
        c.Driver = QStringLiteral("SQLite");
        c.Database = demoPlantFile();
        c.UserName = QStringLiteral("R10");
        c.SenhaRole = plantdb::rolePassword();
        lib = std::make_unique<TGlobal_Library>(c);
        // The company parameter is set before open(), so the connection is opened with it.
        lib->DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        lib->DBXConnection.open();
        // The previous global is kept so TearDown can restore it. Until then, code that reads
        // Global_Library uses this test's connection.
        anterior = Global_Library;
        Global_Library = lib.get();
        // F_PesquisaGlobal7Report is only used after this call. Its search text is cleared so no
        // test starts with words left in the dialog.
        CriaPesquisasGlobais(nullptr);
        F_PesquisaGlobal7Report->Word_Search->clear();
        w = CreateForm<TF_RMapaRegistroPHV6>(nullptr, nullptr);
        w->show();
        // The date is set here because the lot search warns and opens no dialog without it, as the
        // lot test shows.
        w->cxDateEditDataAbate->setText(QStringLiteral("14/12/2026"));
    }

    void TearDown() override
    {
        // The window goes first, then the dialogs that it searches with. Global_Library is
        // restored before the library is freed, so the global never points at a destroyed object.
        w.reset();
        DestroiPesquisasGlobais();
        Global_Library = anterior;
        lib.reset();
    }

    // Runs a search command while the action works the dialog; tells whether the dialog showed.
    bool pesquisa(const std::function<void()>& comando, const std::function<void(TF_PesquisaGlobal7Report&)>& acao)
    {
        // roteiro hands the dialog to acao while the command runs. The check on ficouAberta is
        // made only after the command returns.
        TF_PesquisaGlobal7Report& d = *F_PesquisaGlobal7Report;
        NaJanela roteiro(d, [&](QDialog&) { acao(d); });
        comando();
        EXPECT_FALSE(roteiro.ficouAberta);
        return roteiro.executou;
    }

    static void f3(QWidget* memo)
    {
        // Focus goes to the memo first, so F3 arrives as it would from a user typing in it.
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_F3);
    }

    static QStringList coluna(QTableView* grade, int c)
    {
        // Reads column c of every model row as text, in model order. An empty grid gives an empty
        // list.
        QStringList out;
        for (int r = 0; r < grade->model()->rowCount(); ++r)
            out << grade->model()->index(r, c).data().toString();
        return out;
    }

    static void clicaMarca(TF_PesquisaGlobal7Report& d, int linha)
    {
        // The cell rectangle is in viewport coordinates, so the click goes to the viewport. Column
        // 0 holds the mark, and column 1 holds the values the tests compare.
        const QRect celula = d.cxGrid1->visualRect(d.cxGrid1->model()->index(linha, 0));
        QTest::mouseClick(d.cxGrid1->viewport(), Qt::LeftButton, {}, celula.center());
    }

    // Reads the rows written to TAVRO.CLAUSULA_IN for one key, sorted by the query. Key 3 reads
    // CARACTER and every other key reads NUMERO. The tests use 3 for destinations, 4 for lots and
    // 1 for chambers.
    QStringList chaves(int chave)
    {
        db::Query q(&lib->DBXConnection);
        q.setSql({QStringLiteral("SELECT %1 V FROM TAVRO.CLAUSULA_IN WHERE CHAVE = :C ORDER BY 1")
                      .arg(chave == 3 ? QStringLiteral("CARACTER") : QStringLiteral("NUMERO"))});
        q.paramByName(QStringLiteral("C")).setAsInteger(chave);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    std::unique_ptr<TGlobal_Library> lib;
    TGlobal_Library* anterior = nullptr;
    std::unique_ptr<TF_RMapaRegistroPHV6> w;
    // Records the message boxes shown during the test, so warnings and errors can be checked by
    // kind and text.
    ui::MessageRecorder mensagens;
};

TEST_F(Registro, DestinationsPickedByMouseAndKeysReachTheMemoAndThePrintedFilter)
{
    QStringList escolhidos;
    ASSERT_TRUE(pesquisa([&] { f3(w->edtDestinos); },
                         [&](TF_PesquisaGlobal7Report& d) {
                             EXPECT_EQ(d.size(), QSize(526, 380));
                             EXPECT_TRUE(d.pnlAtivo->isVisible()); // the statement has the destinations' ATIVO
                             // Column 1 holds the destination values. At least three rows are
                             // needed to mark rows 0 and 2.
                             const QStringList listados = coluna(d.cxGrid1, 1);
                             ASSERT_GE(listados.size(), 3);
                             // The mark by mouse on the first row, by the space bar on the third; Enter confirms.
                             clicaMarca(d, 0);
                             d.cxGrid1->setFocus();
                             d.cxGrid1->setCurrentIndex(d.cxGrid1->model()->index(2, 0));
                             QTest::keyClick(d.cxGrid1, Qt::Key_Space);
                             // The picks are kept in grid order, which is the order the memo is
                             // expected to show them.
                             escolhidos = QStringList{listados[0], listados[2]};
                             QTest::keyClick(d.cxGrid1, Qt::Key_Return);
                         }));
    EXPECT_TRUE(mensagens.messages().empty());
    EXPECT_EQ(w->edtDestinos->Lines(), escolhidos);
    EXPECT_EQ(w->lblDestinos->text(), QString());
    // After the dialog closes, focus is expected back on the memo that started the search.
    EXPECT_EQ(w->focusWidget(), w->edtDestinos);

    // The next search leaves out what the memo lists; a double-click adds one more.
    w->edtDestinos->AddLine(QStringLiteral("   "));
    QString maisUm;
    ASSERT_TRUE(pesquisa([&] { w->b_pesquisaDestino->click(); },
                         [&](TF_PesquisaGlobal7Report& d) {
                             const QStringList listados = coluna(d.cxGrid1, 1);
                             for (const QString& e : escolhidos)
                                 EXPECT_FALSE(listados.contains(e)) << e.toStdString();
                             // value(1) gives an empty string if the grid has fewer than two rows.
                             maisUm = listados.value(1);
                             // The double-click is on the value column of row 1, not on the mark.
                             const QRect celula = d.cxGrid1->visualRect(d.cxGrid1->model()->index(1, 1));
                             pesquisa_teste::duploClique(d.cxGrid1->viewport(), celula.center());
                         }));
    // The table holds what the memo listed when this search opened: the first two picks, sorted by
    // the query's ORDER BY. The blank line and maisUm are not in it.
    QStringList ordenados = escolhidos;
    ordenados.sort();
    EXPECT_EQ(chaves(3), ordenados); // the blank line is not written
    // The memo keeps the blank line and appends the double-clicked value after it.
    EXPECT_EQ(w->edtDestinos->Lines(), (QStringList{escolhidos[0], escolhidos[1], "   ", maisUm}));

    // A cancelled search changes nothing.
    ASSERT_TRUE(pesquisa([&] { f3(w->edtDestinos); }, [&](TF_PesquisaGlobal7Report& d) { d.B_Cancela->click(); }));
    EXPECT_EQ(w->edtDestinos->Lines().size(), 4);

    // Printed: the filter block lists the destinations as the memo holds them.
    QTemporaryDir saida;
    // The report is printed to a PDF in a temporary folder. The printer pointer is cleared after
    // the click, so the window does not keep a pointer to this local object.
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setOutputFormat(QPrinter::PdfFormat);
    impressora.setOutputFileName(saida.filePath(QStringLiteral("R10.pdf")));
    w->SetImpressora(&impressora);
    QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    w->SetImpressora(nullptr);
    // The filter is the memo lines joined by ", " with the blank line dropped, for example A, B
    // and C giving "A, B, C".
    const QString lista = escolhidos[0] + QStringLiteral(", ") + escolhidos[1] + QStringLiteral(", ") + maisUm;
    EXPECT_EQ(w->listaProcedenciaFiltro, lista);
    ASSERT_GT(w->UltimaContagemPaginas(), 0);
    QProcess p;
    // With "-", pdftotext writes the text to standard output. If the tool fails or is missing, the
    // output is empty and the contains check below fails.
    p.start(QStringLiteral("pdftotext"), {saida.filePath(QStringLiteral("R10.pdf")), QStringLiteral("-")});
    p.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(p.readAllStandardOutput()).contains(lista)) << lista.toStdString();
}

TEST_F(Registro, LotSearchNeedsTheDateAndStopsAtABadLine)
{
    // Without a slaughter date: the warning, no dialog, nothing written.
    w->cxDateEditDataAbate->clear();
    // Giving the memo a lot makes it visible that nothing is written when the date is missing: key
    // 4 must stay empty.
    w->edtLote->setPlainText(QStringLiteral("1"));
    EXPECT_FALSE(pesquisa([&] { f3(w->edtLote); }, [](TF_PesquisaGlobal7Report&) {}));
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Warning);
    EXPECT_EQ(mensagens.messages()[0].text, u"Atenção! Informe a Data do Abate antes de informar o Lote. "_qs);
    EXPECT_TRUE(chaves(4).isEmpty());

    // A line that is not a whole number: the conversion error; the lines before it stay written.
    mensagens.clear();
    w->cxDateEditDataAbate->setText(QStringLiteral("14/12/2026"));
    // The leading space in " 1" is accepted and "1" is written. "x2" stops the conversion, so "3"
    // is never written.
    w->edtLote->setPlainText(QStringLiteral(" 1\nx2\n3"));
    EXPECT_FALSE(pesquisa([&] { f3(w->edtLote); }, [](TF_PesquisaGlobal7Report&) {}));
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(mensagens.messages()[0].text, u"'x2' não é um valor inteiro válido"_qs);
    EXPECT_EQ(chaves(4), QStringList{"1"});
    // The memo itself is left as typed, still three lines.
    EXPECT_EQ(w->edtLote->Lines().size(), 3);

    // With good lines: the day's other lots are listed; mark all and confirm by the OK button.
    w->edtLote->setPlainText(QStringLiteral("1"));
    QStringList listados;
    ASSERT_TRUE(pesquisa([&] { f3(w->edtLote); },
                         [&](TF_PesquisaGlobal7Report& d) {
                             EXPECT_FALSE(d.pnlAtivo->isVisible());
                             listados = coluna(d.cxGrid1, 1);
                             // Lot 1 is already in the memo, so the dialog leaves it out.
                             EXPECT_FALSE(listados.contains(u"1"_qs));
                             d.b_SelecionarTodos->click();
                             d.B_OK->click();
                         }));
    ASSERT_FALSE(listados.isEmpty());
    // The lots marked by "select all" follow the existing line in grid order.
    EXPECT_EQ(w->edtLote->Lines(), QStringList{"1"} + listados);
    EXPECT_EQ(w->txtLote->text(), QString());
}

TEST_F(Registro, ChamberSearchByItsButtonOnly)
{
    // F3 in the chamber memo does nothing.
    EXPECT_FALSE(pesquisa([&] { f3(w->edtCamara); }, [](TF_PesquisaGlobal7Report&) {}));
    QStringList listados;
    ASSERT_TRUE(pesquisa([&] { w->btnCamara->click(); },
                         [&](TF_PesquisaGlobal7Report& d) {
                             listados = coluna(d.cxGrid1, 1);
                             ASSERT_GE(listados.size(), 2);
                             // Row 1 is marked, and the menu action OK1 confirms instead of a
                             // button.
                             clicaMarca(d, 1);
                             d.OK1->trigger();
                         }));
    ASSERT_GE(listados.size(), 2);
    EXPECT_EQ(w->edtCamara->Lines(), QStringList{listados[1]});
    EXPECT_EQ(w->txtCamara->text(), QString());
    // Searched again, the chamber listed is left out (key 1).
    ASSERT_TRUE(pesquisa([&] { w->btnCamara->click(); },
                         [&](TF_PesquisaGlobal7Report& d) {
                             EXPECT_FALSE(coluna(d.cxGrid1, 1).contains(listados[1]));
                             d.B_Cancela->click();
                         }));
    // Key 1 holds the chamber that the second search left out.
    EXPECT_EQ(chaves(1), QStringList{listados[1]});
}

} // namespace
