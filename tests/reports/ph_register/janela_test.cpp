// The pH register window end to end: real widgets under offscreen, a hand-made plant, Imprime
// pressed with a printer that writes a PDF, checked through the page model and pdftotext.
#include "planta_teste.h"
#include "tests/qt_printers.h"

#include "forms/U_Preview7.h"
#include "platform/db/format_settings.h"
#include "platform/db/sqlite/sqlite_driver.h"
#include "platform/report/page_model.h"
#include "platform/report/print_job.h"
#include "platform/report/renderer.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace ph_teste;

namespace {

QString pdftotext(const QString& pdf, int pagina = 0)
{
    QStringList args{QStringLiteral("-layout")};
    if (pagina > 0)
        args << QStringLiteral("-f") << QString::number(pagina) << QStringLiteral("-l") << QString::number(pagina);
    args << pdf << QStringLiteral("-");
    QProcess p;
    p.start(QStringLiteral("pdftotext"), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The top of the first text primitive with this text on a page, in mm; -1 when absent.
double topoDoTexto(const report::Page& pagina, const QString& texto)
{
    for (const report::Primitive& p : pagina.primitives) {
        if (p.kind == report::PrimitiveKind::Text && p.text == texto)
            return p.rect.top();
    }
    return -1;
}

// Company 1 (print date on) with line 1; company 2 (print date off) with line 2. Chambers 1 and
// 2, destinations UE (class A) and CHI (class B); two openings on 14/12/2026: opening 10 with
// maturation in chamber 1, opening 20 without in chamber 2. Carcass 2 carries reasons 12 and 15.
class Janela : public ::testing::Test {
protected:
    void SetUp() override
    {
        p.empresa(1, 0, 1);
        p.empresa(2, 0, 0);
        p.linha(1, 1, "ABATE BOVINOS");
        p.linha(2, 2, "ABATE FRIGOCAMPO");
        p.camara(1, 101, "01", "RESFRIAMENTO A");
        p.camara(2, 102, "02", "RESFRIAMENTO B");
        p.destino(1, "UE", "A", "5.5", "5.8", "5.5", "6.0");
        p.destino(2, "CHI", "B", "5.5", "6.0");
        p.lote(1, 1, 1, 1);
        p.lote(2, 1, 2, 2);
        p.tipificacao(1);
        p.motivo(12, "PH ALTO");
        p.motivo(15, "HEMATOMA");
        p.abertura(10, 1, 1);
        p.abertura(20, 2, 0);
        meias(1, 10, 1, 1, 5.6, 1);
        meias(2, 10, 1, 2, 6.3, 2);
        meias(3, 20, 2, 3, 5.7, 1);
        p.anomalia(2, 0, 12);
        p.anomalia(2, 2, 15);
        lib = p.biblioteca(1);
    }

    void meias(int id, int abertura, int lote, int sequencia, double ph, int destino)
    {
        p.carcaca({.id = id, .lote = lote, .sequencia = sequencia, .numeroDia = "1050000000" + std::to_string(id)});
        p.meia(abertura, id, 1, ph, "EX", destino);
        p.meia(abertura, id, 2, ph, "EX", destino);
    }

    std::unique_ptr<TF_RMapaRegistroPHV6> abreJanela()
    {
        auto w = CreateForm<TF_RMapaRegistroPHV6>(nullptr, &lib->DBXConnection);
        w->show();
        w->cxDateEditDataAbate->setText(QStringLiteral("14/12/2026"));
        return w;
    }

    // Presses Imprime with a printer writing pdf; returns the pages produced (null when none).
    std::shared_ptr<report::Document> imprime(TF_RMapaRegistroPHV6& w)
    {
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(pdf());
        w.SetImpressora(&impressora);
        w.SetGuardarPaginas(true);
        QTest::mouseClick(w.B_Imprime, Qt::LeftButton);
        w.SetImpressora(nullptr);
        return w.UltimoDocumento();
    }

    QString pdf() const { return dir.filePath(QStringLiteral("R10.pdf")); }

    // The values under a key (NUMERO, or CARACTER for the text keys), sorted.
    QStringList chaves(int chave)
    {
        const bool texto = chave == 3 || chave == 5 || chave == 6;
        db::Query q(&lib->DBXConnection);
        q.setSql({QStringLiteral("SELECT %1 V FROM TAVRO.CLAUSULA_IN WHERE CHAVE = :C ORDER BY 1")
                      .arg(texto ? QStringLiteral("CARACTER") : QStringLiteral("NUMERO"))});
        q.paramByName(QStringLiteral("C")).setAsInteger(chave);
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out;
    }

    // Key 6 as the reasons statement reads it: each code with the sum of its counts, sorted.
    QStringList somasChave6()
    {
        db::Query q(&lib->DBXConnection);
        q.setSql({QStringLiteral(
            "SELECT CARACTER, SUM(NUMERO) FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 6 GROUP BY CARACTER ORDER BY 1")});
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString() + u'=' + q.field(1).asString();
        return out;
    }

    PlantaTeste p;
    std::unique_ptr<TGlobal_Library> lib;
    ui::MessageRecorder mensagens;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Janela, ShowsItsControlsAndDefaults)
{
    auto w = CreateForm<TF_RMapaRegistroPHV6>(nullptr, &lib->DBXConnection);
    w->show();
    EXPECT_EQ(w->windowTitle(), u"R10 - Registro de pH em Meias Carcaças"_qs);
    EXPECT_EQ(w->cxDateEditDataAbate->Date(), db::dayCountFromDate(QDate::currentDate()));
    EXPECT_EQ(w->DBLookupComboBoxLinha->currentText(), u"ABATE BOVINOS"_qs); // the current company's line first
    EXPECT_EQ(w->DBLookupComboBoxLinha->count(), 2);
    EXPECT_EQ(w->rgSituacao->ItemIndex(), 2);
    EXPECT_EQ(w->rgAssinatura->ItemIndex(), 0);
    EXPECT_TRUE(w->ckbImprimirData->isChecked());
    EXPECT_FALSE(w->ckbImprimirAssinatura->isChecked());
    EXPECT_EQ(w->lblDestinos->text(), u"<Todas>"_qs);
    EXPECT_EQ(w->txtLote->text(), u"<Todos>"_qs);
    EXPECT_EQ(w->txtCamara->text(), u"<Todas>"_qs);
    EXPECT_EQ(w->DBLookupComboBoxLinha->geometry(), QRect(133, 84, 353, 21));
    EXPECT_EQ(w->rgSituacao->geometry(), QRect(133, 370, 204, 81));
    EXPECT_TRUE(w->ImprimiDataEmissao);

    // Choosing the other company's line changes whose print-date setting applies, without a run.
    w->DBLookupComboBoxLinha->showPopup();
    w->DBLookupComboBoxLinha->SetKeyValue(db::Variant::fromDouble(2));
    w->DBLookupComboBoxLinha->hidePopup();
    EXPECT_FALSE(w->ImprimiDataEmissao);

    // Tab order: line, date, the three memos, situation, signature, the two options.
    QApplication::setActiveWindow(w.get());
    w->DBLookupComboBoxLinha->setFocus();
    QStringList ordem;
    for (int i = 0; i < 6; ++i) {
        ordem << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(ordem.mid(0, 5),
              (QStringList{"DBLookupComboBoxLinha", "cxDateEditDataAbate", "edtDestinos", "edtLote", "edtCamara"}));
    EXPECT_TRUE(mensagens.messages().empty());

    // A radio group is entered at its checked item, "Todas"; an arrow key checks the item it
    // moves to, which is then the group's tab stop.
    auto radioComFoco = [] {
        auto* r = qobject_cast<QRadioButton*>(QApplication::focusWidget());
        return r ? r->text() : QString();
    };
    w->edtCamara->setFocus();
    QTest::keyClick(w->edtCamara, Qt::Key_Tab);
    EXPECT_EQ(radioComFoco(), u"Todas"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(radioComFoco(), u"Não Conforme"_qs);
    EXPECT_EQ(w->rgSituacao->ItemIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(radioComFoco(), u"Supervisor de Qualidade"_qs);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(radioComFoco(), u"Não Conforme"_qs);
    w->rgSituacao->SetItemIndex(0); // set by the program: the tab stop follows
    w->edtCamara->setFocus();
    QTest::keyClick(w->edtCamara, Qt::Key_Tab);
    EXPECT_EQ(radioComFoco(), u"Conforme"_qs);

    // Destroying the window with the list open and a memo focused calls no handler of it.
    w->edtLote->setFocus();
    w->DBLookupComboBoxLinha->showPopup();
    w.reset();
    EXPECT_TRUE(mensagens.messages().empty());
}

TEST_F(Janela, PrintsTheWholeRegister)
{
    auto w = abreJanela();
    auto doc = imprime(*w);
    ASSERT_TRUE(mensagens.messages().empty()) << mensagens.messages().front().text;
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3); // one page per chamber, the summary on its own
    const QString texto = pdftotext(pdf());
    for (const char* esperado : {"Registro de pH em Meias Carcaças",
                                 "Linha Produção: ABATE BOVINOS",
                                 "Data do Abate: 14/12/2026",
                                 "Habilitação: <Todas>",
                                 "Situação: Todas",
                                 "01 - RESFRIAMENTO A",
                                 "MATURAÇÃO",
                                 "SEM MATURAÇÃO",
                                 "Total Horas:",
                                 "24:30",
                                 "Total de Meias Carcaças",
                                 "Total Geral",
                                 "Motivo Desclassificações",
                                 "PH ALTO",
                                 "HEMATOMA",
                                 "Emissão:",
                                 "Supervisor de Qualidade",
                                 "Page 3 of 3",
                                 "Usuario: QUALIDADE",
                                 "1050000000",
                                 "6,30",
                                 "12,15"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // The general legend: one row per destination and maturation state, first pH text kept.
    const QString resumo = pdftotext(pdf(), 3);
    EXPECT_TRUE(resumo.contains(u"UE - DESTINO UE com Maturação"_qs)) << resumo;
    EXPECT_TRUE(resumo.contains(u"UE - DESTINO UE sem Maturação"_qs));
    EXPECT_TRUE(resumo.contains(u">= 5,50 E <= 6,00"_qs));
    // The row with reasons has a red status cell.
    EXPECT_TRUE(report::dumpPage(doc->pages[0]).contains(u"fill #ff0000"_qs));
    // Keys of the run: the openings printed (8), destinations (5) and reasons (6) of the report.
    EXPECT_EQ(chaves(8), (QStringList{"10", "20"}));
    // Destinations once each (read for membership); reasons once each with their number of
    // occurrences (the reasons table sums them).
    EXPECT_EQ(chaves(5), (QStringList{"CHI", "UE"}));
    EXPECT_EQ(somasChave6(), (QStringList{"12=2", "15=2"}));
}

TEST_F(Janela, LegendKeysSurviveAFailedBatch)
{
    // The one statement with every key-5 and key-6 row fails once: the keys are written again,
    // destinations together and reasons one by one, and the register prints as ever.
    auto w = abreJanela();
    db::FaultInjection f;
    f.matchText = QStringLiteral(":HABILITACAO");
    f.times = 1;
    lib->DBXConnection.setFaultInjection(f);
    auto doc = imprime(*w);
    lib->DBXConnection.setFaultInjection(std::nullopt);
    ASSERT_TRUE(doc);
    EXPECT_TRUE(mensagens.messages().empty());
    EXPECT_EQ(chaves(5), (QStringList{"CHI", "UE"}));
    EXPECT_EQ(somasChave6(), (QStringList{"12=2", "15=2"}));
    EXPECT_TRUE(pdftotext(pdf(), 3).contains(u"HEMATOMA"_qs));
}

TEST_F(Janela, StatementsGrowWithOpeningsNotWithPagesOrRows)
{
    // Opening 10 gets 300 more carcasses, some with a reason: several pages of one chamber.
    for (int id = 100; id < 400; ++id) {
        meias(id, 10, 1, id, 5.6 + (id % 7) / 10.0, 1 + id % 2);
        if (id % 5 == 0)
            p.anomalia(id, 0, id % 2 ? 12 : 15);
    }
    for (bool duasPassagens : {false, true}) {
        auto w = abreJanela();
        w->ckbImprimirAssinatura->setChecked(duasPassagens);
        db::Connection& c = lib->DBXConnection;
        const long long antes = c.statementCount();
        auto doc = imprime(*w);
        ASSERT_TRUE(doc);
        const long long enviados = c.statementCount() - antes;
        EXPECT_GT(doc->pageCount(), 6) << duasPassagens;
        // Two chamber openings: at most 10 statements each plus 50 for the run.
        EXPECT_LE(enviados, 10 * 2 + 50) << duasPassagens;
        EXPECT_EQ(somasChave6(), (QStringList{"12=62", "15=62"})) << duasPassagens;
    }
}

TEST_F(Janela, SignaturesOnTheLastPageOnlyInATwoPassRun)
{
    auto w = abreJanela();
    w->ckbImprimirAssinatura->setChecked(true);
    w->rgAssinatura->SetItemIndex(1);
    auto doc = imprime(*w);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->pageCount(), 3);
    EXPECT_EQ(w->ppRelatorio.passes, 2);
    for (int pagina = 1; pagina <= 3; ++pagina) {
        const QString t = pdftotext(pdf(), pagina);
        EXPECT_EQ(t.contains(u"Responsável do Setor"_qs), pagina == 3) << pagina;
        EXPECT_EQ(t.contains(u"Inspetor de Qualidade"_qs), pagina == 3) << pagina;
    }
    // Each opening printed goes under key 8 once in the run, though both passes print it.
    EXPECT_EQ(chaves(8), (QStringList{"10", "20"}));
    EXPECT_TRUE(pdftotext(pdf(), 3).contains(QRegularExpression(u"Total de Meias Carcaças[\\s\\S]*6"_qs)));
}

TEST_F(Janela, CollectionRowsAndPrintDateFollowTheirSettings)
{
    auto w = abreJanela();
    auto comColeta = imprime(*w);
    ASSERT_TRUE(comColeta);
    const double topoCom = topoDoTexto(comColeta->pages[0], u"Lote"_qs);
    w->ckbImprimirData->setChecked(false);
    auto semColeta = imprime(*w);
    ASSERT_TRUE(semColeta);
    const QString texto = pdftotext(pdf(), 1);
    EXPECT_FALSE(texto.contains(u"Data Início Coleta:"_qs));
    EXPECT_FALSE(texto.contains(u"Total Horas:"_qs));
    EXPECT_TRUE(texto.contains(u"Abertura:"_qs));
    // The header drops to 13.23 mm but still grows to hold its one row of lots (9.8 + 4.76 mm).
    EXPECT_DOUBLE_EQ(w->Layout.ppGroupHeaderBand1->height, 13.23);
    EXPECT_NEAR(topoCom - topoDoTexto(semColeta->pages[0], u"Lote"_qs), 21.70 - (9.8 + 4.76), 0.05);

    p.sql("UPDATE TAVRO_PEC__PARAMETROS SET DATA_EMISSAO_RELATORIO = 0 WHERE CODIGO_EMPRESA = 1");
    w->DBLookupComboBoxLinha->showPopup();
    w->DBLookupComboBoxLinha->hidePopup();
    imprime(*w);
    EXPECT_FALSE(pdftotext(pdf(), 1).contains(u"Emissão:"_qs));
}

TEST_F(Janela, FiltersNarrowTheRunAndPrintAsTyped)
{
    auto w = abreJanela();
    w->edtDestinos->setPlainText(u"UE\n\n  \nCHI "_qs); // blank lines ignored, the code kept as typed
    w->edtLote->setPlainText(u" 1"_qs);                 // a leading blank is accepted
    w->edtCamara->setPlainText(u"101"_qs);
    auto doc = imprime(*w);
    ASSERT_TRUE(doc);
    EXPECT_EQ(w->listaProcedenciaFiltro, u"UE, CHI "_qs);
    EXPECT_EQ(w->listaLoteFiltro, u" 1"_qs);
    EXPECT_EQ(w->filtrarCamara, 1);
    EXPECT_EQ(doc->pageCount(), 2); // chamber 101 only, and the summary
    const QString texto = pdftotext(pdf(), 1);
    EXPECT_TRUE(texto.contains(QRegularExpression(u"Câmara: +101"_qs))) << texto;
    EXPECT_TRUE(texto.contains(QRegularExpression(u"Lote: +1\\n"_qs))) << texto;
    EXPECT_FALSE(texto.contains(u"02 - RESFRIAMENTO B"_qs));
    EXPECT_EQ(chaves(3), (QStringList{"CHI ", "UE"}));

    // A later run without filters reports everything again.
    for (TMemo* m : {w->edtDestinos, w->edtLote, w->edtCamara})
        m->clear();
    EXPECT_EQ(imprime(*w)->pageCount(), 3);
    EXPECT_EQ(w->listaCamaraFiltro, u"<Todas>"_qs);
    EXPECT_EQ(w->filtrarLote, 0);
}

TEST_F(Janela, RunsThatStopWithAMessage)
{
    auto w = abreJanela();
    w->cxDateEditDataAbate->setText(u"13/12/2026"_qs);
    EXPECT_FALSE(imprime(*w));
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(mensagens.messages()[0].text, u"Nenhum Mapeamento Encontrado Nesta Data! "_qs);

    // A lot line with a trailing blank stops the run at that line; what was inserted stays.
    mensagens.clear();
    w->cxDateEditDataAbate->setText(u"14/12/2026"_qs);
    w->edtLote->setPlainText(u"1\n2 \n3"_qs);
    EXPECT_FALSE(imprime(*w));
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(mensagens.messages()[0].text, u"'2 ' não é um valor inteiro válido"_qs);
    EXPECT_EQ(chaves(4), (QStringList{"1"}));
    EXPECT_FALSE(w->BotaoClicado()); // the guard is free again
}

TEST_F(Janela, SearchesLeaveOutWhatIsListedAndAppendTheChoice)
{
    QStringList enviados;
    SetPesquisaMultipla([&](const QString& sql) -> std::optional<QStringList> {
        enviados << sql;
        return QStringList{u"CHI"_qs};
    });
    auto w = abreJanela();
    w->edtDestinos->setPlainText(u"UE"_qs);
    w->edtDestinos->setFocus();
    QTest::keyClick(w->edtDestinos, Qt::Key_F3); // F3 in the destinations memo searches
    EXPECT_EQ(w->edtDestinos->Lines(), (QStringList{"UE", "CHI"}));
    EXPECT_EQ(w->lblDestinos->text(), QString());
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_TRUE(enviados[0].contains(u"c.chave = 3"_qs));
    EXPECT_EQ(chaves(3), (QStringList{"UE"}));

    w->cxDateEditDataAbate->clear();
    w->btnLote->click();
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].text, u"Atenção! Informe a Data do Abate antes de informar o Lote. "_qs);
    EXPECT_EQ(enviados.size(), 1); // no search, the memo untouched
    EXPECT_TRUE(w->edtLote->Lines().isEmpty());

    w->edtCamara->setPlainText(u"101"_qs);
    w->cxDateEditDataAbate->setText(u"14/12/2026"_qs);
    SetPesquisaMultipla([&](const QString& sql) -> std::optional<QStringList> {
        enviados << sql;
        return std::nullopt; // cancelled
    });
    w->btnCamara->click();
    EXPECT_EQ(chaves(1), (QStringList{"101"}));
    EXPECT_TRUE(enviados.last().contains(u"H.DATA_ABATE = '14/12/2026'"_qs));
    EXPECT_EQ(w->edtCamara->Lines(), (QStringList{"101"}));
    SetPesquisaMultipla({});
}

// The search buttons' hints name F3 only beside the memos that take it.
TEST_F(Janela, SearchHintsNameF3OnlyWhereItSearches)
{
    auto w = abreJanela();
    EXPECT_EQ(w->b_pesquisaDestino->toolTip(), u"Pesquisar (F3)"_qs);
    EXPECT_EQ(w->btnLote->toolTip(), u"Pesquisar (F3)"_qs);
    EXPECT_EQ(w->btnCamara->toolTip(), u"Pesquisar"_qs);
    QStringList enviados;
    SetPesquisaMultipla([&](const QString& sql) -> std::optional<QStringList> {
        enviados << sql;
        return std::nullopt;
    });
    w->edtCamara->setFocus();
    QTest::keyClick(w->edtCamara, Qt::Key_F3);
    EXPECT_TRUE(enviados.isEmpty());
    SetPesquisaMultipla({});
}

// What is typed in "Data do Abate" and what leaving the field makes of it: a date is completed,
// anything else is refused with a warning and the focus goes back to the field.
TEST_F(Janela, TheDateFieldCompletesOrRefusesWhatIsTypedWhenLeft)
{
    struct Caso {
        const char* digitado;
        const char* depois; // the text shown after Tab
        bool recusado;
    };
    const Caso casos[] = {
        {"14122026", "14/12/2026", false},
        {"14.12.2026", "14/12/2026", false}, // a separator of another locale stands for "/"
        {"14-12-2026", "14/12/2026", false},
        {"141226", "14/12/2026", false},    // a two-digit year
        {"5/12/2026", "05/12/2026", false}, // "/" typed after one digit
        {"5.1.26", "51/26/____", true},     // short forms of other locales do not fit the mask
        {"31022025", "31/02/2025", true},
        {"29022025", "29/02/2025", true},
        {"29022028", "29/02/2028", false},
        {"151", "15/1_/____", true},
        {"1512202", "15/12/202_", true},
        {"", "__/__/____", false}, // empty is allowed
    };
    auto w = abreJanela();
    QApplication::setActiveWindow(w.get());
    TcxDateEdit* campo = w->cxDateEditDataAbate;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        mensagens.clear();
        campo->setFocus(Qt::TabFocusReason);
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        campo->home(false);
        QTest::keyClicks(campo, QString::fromLatin1(c.digitado));
        QTest::keyClick(campo, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(campo->displayText(), QString::fromLatin1(c.depois));
        if (c.recusado) {
            ASSERT_EQ(mensagens.messages().size(), 1u);
            EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Warning);
            EXPECT_EQ(mensagens.messages()[0].text,
                      u"Data inválida: \"%1\". Informe a data como dd/mm/aaaa."_qs.arg(QString::fromLatin1(c.depois)));
            EXPECT_EQ(QApplication::focusWidget(), campo);
            EXPECT_FALSE(campo->Date());
        } else {
            EXPECT_TRUE(mensagens.messages().empty());
            EXPECT_EQ(QApplication::focusWidget(), w->edtDestinos);
        }
    }
}

// Every command reads the same date from the field: a completed one alike for the searches and
// the run, a refused one stops each command before it writes or searches anything.
TEST_F(Janela, EveryCommandReadsTheSameDate)
{
    QStringList enviados;
    SetPesquisaMultipla([&](const QString& sql) -> std::optional<QStringList> {
        enviados << sql;
        return std::nullopt;
    });
    auto w = abreJanela();
    QApplication::setActiveWindow(w.get());
    TcxDateEdit* campo = w->cxDateEditDataAbate;
    auto digita = [&](const char* texto) {
        campo->setFocus(Qt::TabFocusReason);
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        campo->home(false);
        QTest::keyClicks(campo, QString::fromLatin1(texto));
    };

    // "141226" with the focus still in the field: the buttons take no focus, so the commands
    // themselves complete it.
    digita("141226");
    w->btnLote->click();
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_TRUE(enviados[0].contains(u"l.data = '14/12/2026'"_qs)) << enviados[0];
    EXPECT_EQ(campo->displayText(), u"14/12/2026"_qs);
    digita("141226");
    w->btnCamara->click();
    ASSERT_EQ(enviados.size(), 2);
    EXPECT_TRUE(enviados[1].contains(u"H.DATA_ABATE = '14/12/2026'"_qs)) << enviados[1];
    digita("141226");
    EXPECT_TRUE(imprime(*w));
    EXPECT_TRUE(mensagens.messages().empty());

    // An impossible date: each command shows the same warning and does nothing else.
    const QStringList chave2Antes = chaves(2);
    for (int comando = 0; comando < 3; ++comando) {
        SCOPED_TRACE(comando);
        digita("31022025");
        mensagens.clear();
        if (comando == 0)
            imprime(*w);
        else if (comando == 1)
            w->btnLote->click();
        else
            w->btnCamara->click();
        ASSERT_EQ(mensagens.messages().size(), 1u);
        EXPECT_EQ(mensagens.messages()[0].text, u"Data inválida: \"31/02/2025\". Informe a data como dd/mm/aaaa."_qs);
        EXPECT_EQ(enviados.size(), 2);
        EXPECT_FALSE(w->BotaoClicado());
        EXPECT_EQ(chaves(2), chave2Antes);
        EXPECT_EQ(chaves(8), (QStringList{"10", "20"})); // the last run's, untouched
    }
    SetPesquisaMultipla({});
}

// The PDF proposed when printing to a file: one name, after the report, from Imprime and from the
// preview's printing alike.
TEST_F(Janela, ImprimeAndThePreviewProposeOnePdfNamedAfterTheReport)
{
    auto w = abreJanela();
    const bool semImpressora = QPrinterInfo::availablePrinters().isEmpty();
    QString doImprime, doPreview, nomeImprime, nomePreview;
    {
        ui::ModalAnswerer resposta([&](QWidget& janela) {
            if (auto* d = qobject_cast<QPrintDialog*>(&janela)) {
                doImprime = d->printer()->outputFileName();
                nomeImprime = d->printer()->docName();
            }
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    }
    {
        ui::ModalAnswerer resposta([&](QWidget& janela) {
            auto* p = dynamic_cast<TCF_Preview7*>(&janela);
            if (!p)
                return 0;
            p->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(p));
            QApplication::processEvents();
            p->ppViewer1->printDialog = [&](QPrinter& impressora, int, int) {
                doPreview = impressora.outputFileName();
                nomePreview = impressora.docName();
                return false;
            };
            QTest::mouseClick(p->B_Imprime, Qt::LeftButton);
            p->close();
            return 0;
        });
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    }
    EXPECT_TRUE(mensagens.messages().empty());
    EXPECT_EQ(nomeImprime, u"Report"_qs); // the print job's name
    EXPECT_EQ(nomePreview, u"Report"_qs);
    EXPECT_EQ(doImprime, doPreview);
    if (semImpressora) {
        EXPECT_EQ(QFileInfo(doImprime).fileName(), u"R10 - ABATE BOVINOS - 2026-12-14.pdf"_qs) << doImprime;
        EXPECT_TRUE(QFileInfo(doImprime).dir().exists()) << doImprime; // a folder the file can go to
        EXPECT_EQ(doImprime, report::proposedPdfFile(w->ppRelatorio));
    } else {
        EXPECT_TRUE(doImprime.isEmpty()); // the installed printer comes first
    }

    // Another line and day: another name, from the same dialog.
    w->DBLookupComboBoxLinha->setCurrentIndex(1);
    w->cxDateEditDataAbate->setText(QStringLiteral("15/12/2026"));
    p.lote(3, 2, 1, 1, dia(15));
    p.abertura(30, 2, 0, 2, dia(15), dia(15, 10), dia(16, 10.5));
    p.carcaca({.id = 4, .empresa = 2, .linha = 2, .lote = 3, .sequencia = 1, .data = dia(15)});
    p.meia(30, 4, 1, 5.9, "EX", 1);
    QString outroDia;
    {
        ui::ModalAnswerer resposta([&](QWidget& janela) {
            if (auto* d = qobject_cast<QPrintDialog*>(&janela))
                outroDia = d->printer()->outputFileName();
            return int(QDialog::Rejected);
        });
        QTest::mouseClick(w->B_Imprime, Qt::LeftButton);
    }
    if (semImpressora) {
        EXPECT_EQ(QFileInfo(outroDia).fileName(), u"R10 - ABATE FRIGOCAMPO - 2026-12-15.pdf"_qs) << outroDia;
    }
}

// The window as the library sets it up under the system locale (its separators, the short date
// format dd/mm/yyyy), for a locale whose short dates are not written with "/". Run by
// JanelaLocalidades in a child process under that locale: the system locale is read from the
// environment once per process.
class JanelaOutraLocalidade : public Janela {
protected:
    void SetUp() override
    {
        anterior = db::FormatSettings::current();
        QLocale::setDefault(QLocale::system());
        db::FormatSettings fs = db::FormatSettings::fromSystemLocale();
        fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
        db::FormatSettings::current() = fs;
        Janela::SetUp();
    }
    void TearDown() override
    {
        Janela::TearDown();
        db::FormatSettings::current() = anterior;
    }
    db::FormatSettings anterior;
};

TEST_F(JanelaOutraLocalidade, DISABLED_DateFieldAndVisualiza)
{
    ASSERT_NE(db::FormatSettings::current().dateSeparator, u'/') << QLocale::system().name().toStdString();
    auto w = CreateForm<TF_RMapaRegistroPHV6>(nullptr, &lib->DBXConnection);
    w->show();
    QApplication::setActiveWindow(w.get());
    TcxDateEdit* campo = w->cxDateEditDataAbate;
    // Today, as the field writes dates.
    EXPECT_EQ(campo->displayText(), QDate::currentDate().toString(u"dd/MM/yyyy"_qs));
    EXPECT_EQ(campo->Date(), db::dayCountFromDate(QDate::currentDate()));
    // The locale's own separator typed: the same day.
    campo->setFocus(Qt::TabFocusReason);
    campo->selectAll();
    QTest::keyClick(campo, Qt::Key_Delete);
    campo->home(false);
    QTest::keyClicks(campo, u"14.12.2026"_qs);
    QTest::keyClick(campo, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(campo->displayText(), u"14/12/2026"_qs);
    EXPECT_EQ(campo->Date(), db::dayCountFromDate(QDate(2026, 12, 14)));
    // Visualiza finds the day's two openings.
    int paginas = 0;
    {
        ui::ModalAnswerer resposta([&](QWidget& janela) {
            auto* p = dynamic_cast<TCF_Preview7*>(&janela);
            if (!p)
                return 0;
            p->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(p));
            QApplication::processEvents();
            paginas = p->ppViewer1->pageCount();
            return 0;
        });
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    }
    EXPECT_TRUE(mensagens.messages().empty()) << mensagens.messages().front().text;
    EXPECT_EQ(paginas, 3);
    EXPECT_EQ(chaves(8), (QStringList{"10", "20"}));
    // The lot search asks for that day.
    QStringList enviados;
    SetPesquisaMultipla([&](const QString& sql) -> std::optional<QStringList> {
        enviados << sql;
        return std::nullopt;
    });
    w->btnLote->click();
    SetPesquisaMultipla({});
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_TRUE(enviados[0].contains(u"l.data = '14/12/2026'"_qs)) << enviados[0];
}

TEST(JanelaLocalidades, DateFieldAndVisualizaUnderLocalesWithoutSlash)
{
    for (const char* localidade : {"de_DE.UTF-8", "tr_TR.UTF-8", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(localidade);
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(localidade));
        ambiente.insert(QStringLiteral("LANG"), QString::fromLatin1(localidade));
        ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess filho;
        filho.setProcessEnvironment(ambiente);
        filho.setProcessChannelMode(QProcess::MergedChannels);
        filho.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=JanelaOutraLocalidade.DISABLED_DateFieldAndVisualiza"),
                     QStringLiteral("--gtest_also_run_disabled_tests")});
        ASSERT_TRUE(filho.waitForFinished(300000));
        const QString saida = QString::fromUtf8(filho.readAll());
        EXPECT_EQ(filho.exitCode(), 0) << saida;
        EXPECT_TRUE(saida.contains(u"[  PASSED  ] 1 test"_qs)) << saida;
    }
}

TEST_F(Janela, NoReasonsTableWithoutReasons)
{
    p.sql("DELETE FROM TAVRO_PEC__HISTORICO_ANOMALIA");
    auto w = abreJanela();
    ASSERT_TRUE(imprime(*w));
    const QString resumo = pdftotext(pdf(), 3);
    EXPECT_TRUE(resumo.contains(u"Total Geral"_qs));
    EXPECT_FALSE(resumo.contains(u"Motivo Desclassificações"_qs));
    EXPECT_FALSE(report::dumpPage(w->UltimoDocumento()->pages[0]).contains(u"fill #ff0000"_qs));
}

// The pages of a PDF as text, the print date and time masked (two runs may fall in different
// minutes).
static QStringList paginasSemHorario(const QString& pdf)
{
    QString texto = pdftotext(pdf);
    texto.replace(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d\\d\\d\\d \\d\\d:\\d\\d(:\\d\\d)?")),
                  QStringLiteral("<emissão>"));
    QStringList paginas = texto.split(u'\f');
    if (!paginas.isEmpty() && paginas.last().trimmed().isEmpty())
        paginas.removeLast();
    return paginas;
}

TEST_F(Janela, VisualizaShowsTheRegisterAndPrintsTheSamePagesAsImprime)
{
    auto w = abreJanela();
    // Signatures on every page, then on the last page only (a two-pass run, for the screen and
    // again for the printer).
    for (const bool ultimaPagina : {false, true}) {
        SCOPED_TRACE(ultimaPagina ? "two passes" : "one pass");
        w->ckbImprimirAssinatura->setChecked(ultimaPagina);
        ASSERT_TRUE(imprime(*w));
        const QString doPreview = dir.filePath(QStringLiteral("preview.pdf"));
        int paginas = 0;
        ui::ModalAnswerer resposta([&](QWidget& janela) {
            auto* p = dynamic_cast<TCF_Preview7*>(&janela);
            EXPECT_TRUE(p);
            if (!p)
                return 0;
            EXPECT_EQ(p->parentWidget(), w.get());
            p->show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(p));
            QApplication::processEvents();
            EXPECT_TRUE(p->Executed());
            paginas = p->ppViewer1->pageCount();
            EXPECT_EQ(p->NumEdit1->Value(), 1);
            QTest::keyClick(p->NumEdit1, Qt::Key_End, Qt::ControlModifier);
            EXPECT_EQ(p->NumEdit1->Value(), 3);
            p->ppViewer1->printDialog = [&](QPrinter& impressora, int atual, int) {
                EXPECT_EQ(atual, 3);
                impressora.setOutputFormat(QPrinter::PdfFormat);
                impressora.setOutputFileName(doPreview);
                return true;
            };
            QTest::keyClick(p->NumEdit1, Qt::Key_P, Qt::ControlModifier);
            QTest::keyClick(p->NumEdit1, Qt::Key_Escape);
            EXPECT_FALSE(p->isVisible());
            return 0;
        });
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
        ASSERT_TRUE(mensagens.messages().empty()) << mensagens.messages().front().text;
        EXPECT_EQ(resposta.windows(), (std::vector<QString>{u"Visualização"_qs}));
        EXPECT_EQ(paginas, 3);
        const QStringList impresso = paginasSemHorario(pdf());
        ASSERT_EQ(impresso.size(), 3);
        EXPECT_EQ(paginasSemHorario(doPreview), impresso);
        EXPECT_TRUE(impresso.join(QString()).contains(u"<emissão>"_qs)); // the mask met the print date
        EXPECT_EQ(impresso[0].contains(u"Supervisor de Qualidade"_qs), !ultimaPagina);
        EXPECT_TRUE(impresso[2].contains(u"Supervisor de Qualidade"_qs));
    }
}

TEST_F(Janela, AStatementFailingWhileThePreviewProduces)
{
    auto w = abreJanela();
    // The lots of each chamber are read while the report is produced.
    lib->DBXConnection.setFaultInjection(db::FaultInjection{
        .matchText = u"DISTINCT T.LOTE"_qs, .message = u"ORA-01013: usuário solicitou cancelamento"_qs});
    QTimer seguranca; // closes a preview that would stay open, so the test cannot hang
    seguranca.setSingleShot(true);
    QObject::connect(&seguranca, &QTimer::timeout, [&] {
        for (TCF_Preview7* p : w->findChildren<TCF_Preview7*>())
            p->close();
    });
    seguranca.start(30000);
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton); // the real modal loop
    EXPECT_TRUE(seguranca.isActive());
    ASSERT_EQ(mensagens.messages().size(), 1u);
    EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_TRUE(mensagens.messages()[0].text.contains(u"ORA-01013"_qs)) << mensagens.messages()[0].text;
    EXPECT_FALSE(w->BotaoClicado());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w->findChildren<TCF_Preview7*>().isEmpty());

    // The guard is free: the next Visualiza shows the register.
    lib->DBXConnection.setFaultInjection(std::nullopt);
    mensagens.clear();
    int paginas = 0;
    ui::ModalAnswerer resposta([&](QWidget& janela) {
        auto& p = dynamic_cast<TCF_Preview7&>(janela);
        p.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&p));
        QApplication::processEvents();
        paginas = p.ppViewer1->pageCount();
        return 0;
    });
    QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(mensagens.messages().empty());
    EXPECT_EQ(paginas, 3);
}

// Each statement of a whole run fails in turn: the failure is shown, the guard is free, no
// statement is left open, no window is left behind, no PDF appears, and the next run succeeds.
TEST_F(Janela, EachStatementOfARunFailingInTurnIsShownAndLeavesNothing)
{
    db::Connection& conexao = lib->DBXConnection;
    // statements stepped and not reset: a cursor left open
    auto abertos = [&] {
        int n = 0;
        for (sqlite3_stmt* st = sqlite3_next_stmt(db::sqlite::sqliteHandle(*conexao.session()), nullptr); st;
             st = sqlite3_next_stmt(db::sqlite::sqliteHandle(*conexao.session()), st))
            if (sqlite3_stmt_busy(st)) {
                ++n;
                ADD_FAILURE() << "left open: " << sqlite3_sql(st);
            }
        return n;
    };
    int total = 0;
    std::vector<QString> textos; // of the whole run, in order
    {
        auto w = abreJanela();
        conexao.resetStatementCount();
        ASSERT_TRUE(imprime(*w));
        total = int(conexao.statementCount());
        textos.assign(conexao.recentStatements().begin(), conexao.recentStatements().end());
    }
    ASSERT_EQ(int(textos.size()), total);
    ASSERT_GT(total, 10);
    ASSERT_TRUE(QFile::remove(pdf()));
    EXPECT_EQ(abertos(), 0);
    const qsizetype janelasAntes = QApplication::topLevelWidgets().size();
    for (int n = 1; n <= total; ++n) {
        SCOPED_TRACE("statement " + std::to_string(n) + " of " + std::to_string(total));
        mensagens.clear();
        {
            auto w = abreJanela();
            conexao.setFaultInjection(
                db::FaultInjection{.failNth = n, .message = u"ORA-03113: falha injetada"_qs, .times = 1});
            const auto doc = imprime(*w);
            conexao.setFaultInjection(std::nullopt);
            const QString& texto = textos[size_t(n - 1)];
            EXPECT_FALSE(w->BotaoClicado());
            EXPECT_EQ(abertos(), 0);
            if (mensagens.messages().empty()) {
                // the failures the report absorbs by design: the company logo (the report prints
                // without it) and one disqualification reason that cannot be recorded; the run
                // is then whole
                EXPECT_TRUE(texto.contains(u"SELECT LOGOTIPO"_qs) || texto.contains(u":HABILITACAO"_qs))
                    << texto.toStdString();
                EXPECT_TRUE(doc);
                EXPECT_TRUE(report::isCompletePdf(pdf()));
                QFile::remove(pdf());
                continue;
            }
            ASSERT_EQ(mensagens.messages().size(), 1u) << texto.toStdString();
            EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
            EXPECT_TRUE(mensagens.messages()[0].text.contains(u"falha injetada"_qs)) << mensagens.messages()[0].text;
            EXPECT_FALSE(doc);
            EXPECT_FALSE(QFileInfo::exists(pdf()));
        }
        EXPECT_EQ(QApplication::topLevelWidgets().size(), janelasAntes);
    }
    mensagens.clear();
    auto w = abreJanela();
    EXPECT_TRUE(imprime(*w));
    EXPECT_TRUE(mensagens.messages().empty());
}

// Another program holds the database in an exclusive transaction while Visualiza and Imprime are
// pressed: each says the database is in use and to try again; once it lets go, both work in the
// same window.
TEST_F(Janela, ARunBlockedByAnotherProgramSaysSoAndTheNextOneWorks)
{
    auto w = abreJanela();
    sqlite3* outro = nullptr;
    ASSERT_EQ(sqlite3_open(p.caminho().toUtf8().constData(), &outro), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(outro, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // the wait for the lock, shortened: the window's answer is the same after the usual seconds
    sqlite3_busy_timeout(db::sqlite::sqliteHandle(*lib->DBXConnection.session()), 50);
    int previews = 0;
    auto visualiza = [&] {
        ui::ModalAnswerer resposta([&](QWidget& janela) {
            if (auto* pv = dynamic_cast<TCF_Preview7*>(&janela)) {
                ++previews;
                pv->show();
                EXPECT_TRUE(QTest::qWaitForWindowExposed(pv));
                QApplication::processEvents();
                EXPECT_EQ(pv->ppViewer1->pageCount(), 3);
            }
            return 0;
        });
        QTest::mouseClick(w->B_Visualiza, Qt::LeftButton);
    };
    for (const bool preview : {true, false}) {
        SCOPED_TRACE(preview ? "Visualiza" : "Imprime");
        mensagens.clear();
        if (preview)
            visualiza();
        else
            EXPECT_FALSE(imprime(*w));
        ASSERT_EQ(mensagens.messages().size(), 1u);
        EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Error);
        const QString& texto = mensagens.messages()[0].text;
        EXPECT_TRUE(texto.contains(u"está em uso por outro programa. Tente de novo em instantes."_qs)) << texto;
        EXPECT_TRUE(texto.contains(p.caminho())) << texto;
        EXPECT_FALSE(w->BotaoClicado());
    }
    EXPECT_EQ(previews, 0);
    EXPECT_FALSE(QFileInfo::exists(pdf()));

    ASSERT_EQ(sqlite3_exec(outro, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(outro);
    mensagens.clear();
    visualiza();
    EXPECT_EQ(previews, 1);
    const auto doc = imprime(*w);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->pageCount(), 3);
    EXPECT_TRUE(mensagens.messages().empty()) << mensagens.messages().front().text;
}

// Without a slaughter date every command asks for it, as the lot search does, and does nothing
// else: no search, no IN-list key written, no run.
TEST_F(Janela, EveryCommandAsksForTheDateWhenItIsEmpty)
{
    int pesquisas = 0;
    SetPesquisaMultipla([&](const QString&) -> std::optional<QStringList> {
        ++pesquisas;
        return std::nullopt;
    });
    auto w = abreJanela();
    ASSERT_TRUE(imprime(*w));
    QFile::remove(pdf());
    w->edtCamara->setPlainText(u"101"_qs);
    w->edtLote->setPlainText(u"1"_qs);
    w->cxDateEditDataAbate->clear();
    const struct {
        const char* comando;
        std::function<void()> clica;
        QString aviso;
    } casos[] = {
        {"Visualiza", [&] { QTest::mouseClick(w->B_Visualiza, Qt::LeftButton); },
         u"Atenção! Informe a Data do Abate. "_qs},
        {"Imprime", [&] { imprime(*w); }, u"Atenção! Informe a Data do Abate. "_qs},
        {"lotes", [&] { w->btnLote->click(); }, u"Atenção! Informe a Data do Abate antes de informar o Lote. "_qs},
        {"câmaras", [&] { w->btnCamara->click(); },
         u"Atenção! Informe a Data do Abate antes de informar a Câmara. "_qs},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.comando);
        mensagens.clear();
        ui::ModalAnswerer nenhuma([&](QWidget& janela) {
            ADD_FAILURE() << "opened " << janela.windowTitle().toStdString();
            return 0;
        });
        c.clica();
        ASSERT_EQ(mensagens.messages().size(), 1u);
        EXPECT_EQ(mensagens.messages()[0].kind, ui::MessageKind::Warning);
        EXPECT_EQ(mensagens.messages()[0].text, c.aviso);
        EXPECT_EQ(pesquisas, 0);
        EXPECT_TRUE(chaves(1).isEmpty());
        EXPECT_TRUE(chaves(2).isEmpty()); // the last run had no chamber
        EXPECT_EQ(chaves(8), (QStringList{"10", "20"}));
        EXPECT_FALSE(QFileInfo::exists(pdf()));
        EXPECT_FALSE(w->BotaoClicado());
    }
    SetPesquisaMultipla({});
}

// The lot list's caption reads "<Todos>" from the start: passing the empty list with Tab leaves
// it as it was.
TEST_F(Janela, TheLotCaptionStaysAsTabPassesTheEmptyList)
{
    auto w = abreJanela();
    QApplication::setActiveWindow(w.get());
    const QString antes = w->txtLote->text();
    w->edtLote->setFocus(Qt::TabFocusReason);
    QTest::keyClick(w->edtLote, Qt::Key_Tab);
    EXPECT_FALSE(w->edtLote->hasFocus());
    EXPECT_EQ(antes, u"<Todos>"_qs);
    EXPECT_EQ(w->txtLote->text(), u"<Todos>"_qs);
}
