// The pH register of a demo plant day (1,500 heads, line 11) printed through the window: the
// pages Imprime streams to the printer are those a buffered production makes, in the page
// model and in the PDF's text, in one pass and in two; and the run sends a bounded number of
// statements, whatever its pages and rows.
#include "data/Configuracao.h"
#include "data/U_Global_Library.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/report/page_model.h"
#include "platform/report/production.h"
#include "platform/report/renderer.h"
#include "platform/report/text_measurer.h"
#include "platform/ui/message_box.h"
#include "reports/ph_register/U_RMapaRegistroPHV6.h"

#include <QCheckBox>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include "tests/demo_plant_suite.h"

#include <gtest/gtest.h>

namespace {

// Shared by demoOptions and SetUp, so the generated plant and the library's configuration carry
// the same role password.
const char* const kSenhaRole = "DEMODAYROLE2026";

// Runs pdftotext in layout mode with "-" as output, waits up to 120 s and returns its standard
// output. If the tool cannot start or produces nothing, the result is empty and the text checks
// fail.
QString pdftotext(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class DiaDemo : public teste::DemoPlantSuite<DiaDemo> {
public:
    // A day of 1,500 heads on 15/03/2025 with a fixed seed. The date is the one the test types
    // into the window.
    static plantdb::DemoOptions demoOptions()
    {
        plantdb::DemoOptions o;
        o.heads = 1500;
        o.date = QDate(2025, 3, 15);
        o.seed = 1;
        o.rolePassword = QString::fromLatin1(kSenhaRole);
        return o;
    }

protected:
    static void SetUpTestSuite()
    {
        DemoPlantSuite::SetUpTestSuite();
        plantdb::embeddedDriver();
    }

    // Each test opens a fresh library on the demo plant file, with company 1 set before the
    // connection opens. Global_Library points at that library while the test runs.
    void SetUp() override
    {
        TConfiguracaoLibrary c = TConfiguracaoLibrary::Padrao();
        c.Driver = QStringLiteral("SQLite");
        c.Database = demoPlantFile();
        c.SenhaRole = QString::fromLatin1(kSenhaRole);
        lib = std::make_unique<TGlobal_Library>(c);
        Global_Library = lib.get();
        lib->DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
        lib->DBXConnection.open();
    }
    void TearDown() override
    {
        // The library is freed first and the global pointer cleared after, so no test sees a
        // pointer to a freed library.
        lib.reset();
        Global_Library = nullptr;
    }

    std::unique_ptr<TGlobal_Library> lib;
    ui::MessageRecorder mensagens;
};

TEST_F(DiaDemo, StreamedPagesAreTheBufferedOnesWithinTheStatementBound)
{
    // The signature option is off for the one-pass run and on for the two-pass run. Both runs must
    // meet the same checks.
    for (bool duasPassagens : {false, true}) {
        SCOPED_TRACE(duasPassagens);
        QTemporaryDir saida;
        auto w = std::make_unique<TF_RMapaRegistroPHV6>(nullptr, &lib->DBXConnection);
        w->show();
        w->DBLookupComboBoxLinha->SetKeyValue(db::Variant::fromDouble(11));
        w->DBLookupComboBoxLinhaCloseUp(w->DBLookupComboBoxLinha);
        w->cxDateEditDataAbate->setText(QStringLiteral("15/03/2025"));
        w->ckbImprimirAssinatura->setChecked(duasPassagens);
        QPrinter impressora(QPrinter::HighResolution);
        impressora.setOutputFormat(QPrinter::PdfFormat);
        impressora.setOutputFileName(saida.filePath(QStringLiteral("streamed.pdf")));
        w->SetImpressora(&impressora);
        w->SetGuardarPaginas(true);
        db::Connection& c = lib->DBXConnection;
        // Only statements sent by pressing Imprime are counted, not those of opening the window or
        // choosing the line and date.
        const long long antes = c.statementCount();
        w->B_Imprime->click();
        const long long enviados = c.statementCount() - antes;
        ASSERT_TRUE(mensagens.messages().empty()) << mensagens.messages().front().text.toStdString();
        const auto streamed = w->UltimoDocumento();
        ASSERT_TRUE(streamed);
        EXPECT_EQ(w->UltimaContagemPaginas(), streamed->pageCount());
        EXPECT_GT(streamed->pageCount(), 30);

        // Statements: at most 10 per chamber opening and 50 for the run.
        const int aberturas = w->Dados.cds_Relatorio.recordCount();
        // The bound scales with chamber openings, not pages. For example, 4 openings allow at most
        // 10 × 4 + 50 = 90 statements.
        EXPECT_GT(aberturas, 3);
        EXPECT_LE(enviados, 10 * aberturas + 50) << enviados;

        // The same report produced again, buffered, with the data the run left.
        report::QtTextMeasurer medidor;
        // The report is produced again in one buffered pass from the same report object and the
        // data the streamed run left. Its page model must match the streamed pages exactly.
        const auto buffered = report::Production(w->ppRelatorio, medidor).run();
        EXPECT_TRUE(report::dumpDocument(*streamed) == report::dumpDocument(*buffered));
        report::writePdf(*buffered, saida.filePath(QStringLiteral("buffered.pdf")));
        const QString texto = pdftotext(saida.filePath(QStringLiteral("streamed.pdf")));
        EXPECT_TRUE(texto.contains(QString::fromUtf8("Registro de pH em Meias Carcaças")));
        // Both PDFs are compared as whole extracted text, so the printed output matches as well as
        // the page model.
        EXPECT_TRUE(texto == pdftotext(saida.filePath(QStringLiteral("buffered.pdf"))));
    }
}

} // namespace
