// The preview window on real widgets (offscreen) over a three-page report: produced once as it
// opens, the page field kept in step with every way of changing page, the zoom list, the
// shortcuts, closing, printing through the dialog seam, and errors reaching the caller.
#include "forms/C_Print_Form7.h"
#include "forms/U_Preview7.h"

#include "platform/report/definition.h"
#include "platform/report/pipeline.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/speed_button.h"
#include "tests/platform/report/report_fixture.h"
#include "tests/qt_printers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

int PdfPages(const QString& file)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {file});
    p.waitForFinished(60000);
    const auto m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

class Preview7 : public ::testing::Test {
protected:
    void SetUp() override
    {
        r.pipeline = &pipe;
        r.pageHeader().height = 15;
        r.pageHeader().add<report::Label>("h", 0, 0, 100, 8).caption = "Cabeçalho";
        r.detail().height = 5;
        r.detail().add<report::DBText>("n", 0, 0, 30, 4).fieldName = "N";
        r.beforePrint = [this] {
            ++runs;
            if (fail)
                throw std::runtime_error("ORA-00942: a tabela ou view não existe");
        };
    }

    // Runs the preview through the modal seam; `body` works on the window while it is shown.
    void preview(const std::function<void(TCF_Preview7&)>& body)
    {
        ui::ModalAnswerer answer([&](QWidget& w) {
            auto& p = dynamic_cast<TCF_Preview7&>(w);
            p.show();
            p.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&p));
            QApplication::processEvents();
            body(p);
            return 0;
        });
        TCF_Preview7 window;
        window.Execute(&r);
    }

    void key(TCF_Preview7& p, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &p, k, m);
    }

    std::unique_ptr<db::ClientDataSet> ds = report_test::numbers(150);
    report::Pipeline pipe{ds.get()};
    report::Report r;
    int runs = 0;
    bool fail = false;
    ui::MessageRecorder boxes;
};

TEST_F(Preview7, OpensMaximisedAndProducesOnceAtPageOne)
{
    preview([&](TCF_Preview7& p) {
        EXPECT_EQ(p.windowTitle(), u"Visualização"_qs);
        EXPECT_TRUE(p.windowState() & Qt::WindowMaximized);
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(p.Executed());
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        EXPECT_EQ(p.ppViewer1->absolutePageNo(), 1);
        EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1);
        EXPECT_EQ(p.NumEdit1->text(), u"1"_qs);
        EXPECT_EQ(p.L_Status->text(), u"Página 1 de 3"_qs);
        EXPECT_EQ(p.AdrockComboBox1->currentText(), u"Largura da Página"_qs);
        EXPECT_EQ(p.ppViewer1->zoomSetting(), report::ZoomSetting::PageWidth);

        // Controls and their texts.
        EXPECT_EQ(p.B_Sair->text(), u"&Sair"_qs);
        EXPECT_EQ(p.B_Sair->toolTip(), u"Fechar a janela"_qs);
        EXPECT_EQ(p.B_Imprime->text(), u"&Imprime"_qs);
        EXPECT_EQ(p.B_Imprime->toolTip(), u"Imprimir o relatório"_qs);
        EXPECT_EQ(p.Panel2->title(), u"Paginação"_qs);
        EXPECT_EQ(p.Panel3->title(), u"Zoom"_qs);
        const QStringList hints{p.SpeedButton3->toolTip(), p.SpeedButton4->toolTip(), p.NumEdit1->toolTip(),
                                p.SpeedButton5->toolTip(), p.SpeedButton6->toolTip(), p.AdrockComboBox1->toolTip()};
        EXPECT_EQ(hints, (QStringList{"Primeira página", "Página anterior", "Ir para a página ...", "Próxima página",
                                      "Última página", "Zoom"}));
        QStringList zoom;
        for (int i = 0; i < p.AdrockComboBox1->count(); ++i)
            zoom << p.AdrockComboBox1->itemText(i);
        EXPECT_EQ(zoom, (QStringList{"Largura da Página", "Página Inteira", "Tamanho Normal", "10%", "25%", "50%",
                                     "75%", "100%", "150%"}));
        QStringList menu;
        for (QAction* a : p.PopupMenu1->actions())
            menu << (a->isSeparator() ? QStringLiteral("-") : a->text() + u' ' + a->shortcut().toString());
        EXPECT_EQ(menu,
                  (QStringList{"Imprime Ctrl+P", "-", "Ir para página ... Ctrl+G", "Zoom Ctrl+Z", "-", "Sair Esc"}));

        // Later focus changes do not produce again.
        p.AdrockComboBox1->setFocus(Qt::TabFocusReason);
        p.NumEdit1->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(runs, 1);
    });
    EXPECT_EQ(runs, 1);
}

TEST_F(Preview7, ThePageFieldFollowsEveryWayOfChangingPage)
{
    preview([&](TCF_Preview7& p) {
        report::PageViewer* v = p.ppViewer1;
        const int bottom = [&] { return v->verticalScrollRange() - v->clientHeight(); }();
        ASSERT_GT(bottom, 0);
        struct Step {
            const char* what;
            std::function<void()> act;
            int page;
            int scroll; // -1: not checked; -2: the bottom of the page
        };
        const std::vector<Step> steps = {
            {"next button", [&] { QTest::mouseClick(p.SpeedButton5, Qt::LeftButton); }, 2, 0},
            {"last button", [&] { QTest::mouseClick(p.SpeedButton6, Qt::LeftButton); }, 3, 0},
            {"prior button", [&] { QTest::mouseClick(p.SpeedButton4, Qt::LeftButton); }, 2, 0},
            {"first button", [&] { QTest::mouseClick(p.SpeedButton3, Qt::LeftButton); }, 1, 0},
            {"Ctrl+End", [&] { key(p, Qt::Key_End, Qt::ControlModifier); }, 3, -1},
            {"Ctrl+Home", [&] { key(p, Qt::Key_Home, Qt::ControlModifier); }, 1, -1},
            {"Page Down scrolls", [&] { key(p, Qt::Key_PageDown); }, 1, 10 * v->verticalScrollStep()},
            {"Page Up scrolls", [&] { key(p, Qt::Key_PageUp); }, 1, 0},
            {"Page Up on the first page", [&] { key(p, Qt::Key_PageUp); }, 1, 0},
            {"Down", [&] { key(p, Qt::Key_Down); }, 1, v->verticalScrollStep()},
            {"Up", [&] { key(p, Qt::Key_Up); }, 1, 0},
            {"End scrolls", [&] { key(p, Qt::Key_End); }, 1, -2},
            {"Page Down at the bottom", [&] { key(p, Qt::Key_PageDown); }, 2, 0},
            {"Page Up at the top", [&] { key(p, Qt::Key_PageUp); }, 1, -2},
            {"Home scrolls", [&] { key(p, Qt::Key_Home); }, 1, 0},
            {"typed and Enter",
             [&] {
                 p.NumEdit1->selectAll();
                 QTest::keyClicks(p.NumEdit1, "3");
                 key(p, Qt::Key_Return);
             },
             3, 0},
            {"typed and Tab",
             [&] {
                 p.NumEdit1->selectAll();
                 QTest::keyClicks(p.NumEdit1, "2");
                 key(p, Qt::Key_Tab);
             },
             2, 0},
            {"back in the field", [&] { p.NumEdit1->setFocus(Qt::TabFocusReason); }, 2, -1},
            {"beyond the last",
             [&] {
                 p.NumEdit1->selectAll();
                 QTest::keyClicks(p.NumEdit1, "99");
                 key(p, Qt::Key_Return);
             },
             3, -1},
            {"zero",
             [&] {
                 p.NumEdit1->selectAll();
                 QTest::keyClicks(p.NumEdit1, "0");
                 key(p, Qt::Key_Return);
             },
             1, -1},
            {"the viewer's own keys",
             [&] {
                 v->setFocus(Qt::MouseFocusReason);
                 key(p, Qt::Key_End, Qt::ControlModifier);
             },
             3, -1},
            {"the viewer moved by the program", [&] { v->gotoPage(2); }, 2, 0},
        };
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(v->absolutePageNo(), s.page) << s.what;
            EXPECT_EQ(p.NumEdit1->Value(), s.page) << s.what;
            if (s.scroll >= 0) {
                EXPECT_EQ(v->verticalScrollPosition(), s.scroll) << s.what;
            } else if (s.scroll == -2) {
                EXPECT_EQ(v->verticalScrollPosition(), bottom) << s.what;
            }
        }
        // Left and Right scroll sideways when the page is wider than the window.
        p.AdrockComboBox1->setCurrentText(QStringLiteral("150%"));
        ASSERT_EQ(QApplication::focusWidget(), p.NumEdit1);
        p.setWindowState(Qt::WindowNoState);
        p.resize(700, 500); // narrower than the page at 150 % on any screen
        QApplication::processEvents();
        ASSERT_GT(v->horizontalScrollRange(), v->clientWidth());
        key(p, Qt::Key_Right);
        EXPECT_EQ(v->horizontalScrollPosition(), v->horizontalScrollStep());
        key(p, Qt::Key_Left);
        EXPECT_EQ(v->horizontalScrollPosition(), 0);
        EXPECT_TRUE(boxes.messages().empty());

        // A page number that is not whole stops the jump with the conversion error.
        p.NumEdit1->setText(QStringLiteral("1,5"));
        key(p, Qt::Key_Return);
        ASSERT_EQ(boxes.messages().size(), 1u);
        EXPECT_EQ(boxes.messages()[0].text, u"'1,5' não é um valor inteiro válido"_qs);
        EXPECT_EQ(v->absolutePageNo(), 2);
    });
    EXPECT_EQ(runs, 1);
}

TEST_F(Preview7, ZoomListAndShortcuts)
{
    preview([&](TCF_Preview7& p) {
        report::PageViewer* v = p.ppViewer1;
        struct Row {
            const char* item;
            report::ZoomSetting setting;
            int percent; // 0: fitted
        };
        const Row rows[] = {
            {"Tamanho Normal", report::ZoomSetting::Percentage, 100},
            {"10%", report::ZoomSetting::Percentage, 10},
            {"25%", report::ZoomSetting::Percentage, 25},
            {"50%", report::ZoomSetting::Percentage, 50},
            {"75%", report::ZoomSetting::Percentage, 75},
            {"100%", report::ZoomSetting::Percentage, 100},
            {"150%", report::ZoomSetting::Percentage, 150},
            {"Largura da Página", report::ZoomSetting::PageWidth, 0},
        };
        // The list by keyboard: Down moves to the next item, which takes effect at once.
        key(p, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), p.AdrockComboBox1);
        key(p, Qt::Key_Down);
        EXPECT_EQ(p.AdrockComboBox1->currentText(), u"Página Inteira"_qs);
        EXPECT_EQ(v->zoomSetting(), report::ZoomSetting::WholePage);
        EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1); // the page field takes the focus back
        int rangeNormal = 0;
        for (const Row& r : rows) {
            key(p, Qt::Key_Z, Qt::ControlModifier);
            ASSERT_EQ(QApplication::focusWidget(), p.AdrockComboBox1) << r.item;
            p.AdrockComboBox1->setCurrentText(QString::fromUtf8(r.item));
            EXPECT_EQ(v->zoomSetting(), r.setting) << r.item;
            if (r.percent) {
                EXPECT_EQ(v->zoomPercentage(), r.percent) << r.item;
            }
            if (std::string(r.item) == "Tamanho Normal")
                rangeNormal = v->verticalScrollRange();
            if (std::string(r.item) == "100%") {
                EXPECT_EQ(v->verticalScrollRange(), rangeNormal); // the same zoom as "Tamanho Normal"
            }
            EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1) << r.item;
        }
        // Ctrl+G goes back to the page field from anywhere.
        v->setFocus(Qt::MouseFocusReason);
        key(p, Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), p.NumEdit1);
        // Ctrl+A there selects the page number, to type another over it.
        p.NumEdit1->setCursorPosition(0);
        ASSERT_FALSE(p.NumEdit1->text().isEmpty());
        key(p, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(p.NumEdit1->selectedText(), p.NumEdit1->text());
    });
}

TEST_F(Preview7, EscAndSairClose)
{
    int shown = 0;
    for (int way = 0; way < 2; ++way) {
        preview([&](TCF_Preview7& p) {
            ++shown;
            if (way == 0)
                key(p, Qt::Key_Escape);
            else
                QTest::mouseClick(p.B_Sair, Qt::LeftButton);
            EXPECT_FALSE(p.isVisible()) << way;
        });
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(runs, 2); // each showing produces once
}

// Page 1 is on the screen while the rest is produced, the count unknown; Esc or Sair then
// closes the window and stops production, and Execute returns with no error.
TEST_F(Preview7, ShowsPageOneWhileProducingAndClosingStopsIt)
{
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        QString status, campo;
        int last = 0;
        runs = 0;
        ui::ModalAnswerer answer([&](QWidget& w) {
            auto& p = dynamic_cast<TCF_Preview7&>(w);
            QObject::connect(p.ppViewer1, &report::PageViewer::pagesFinished, &p, [&](int n) {
                last = n;
                if (n != 1)
                    return;
                status = p.L_Status->text();
                campo = p.NumEdit1->text();
                if (way == 0)
                    key(p, Qt::Key_Escape);
                else
                    QTest::mouseClick(p.B_Sair, Qt::LeftButton);
            });
            p.show();
            p.activateWindow();
            while (!p.Executed() || p.ppViewer1->busy())
                QApplication::processEvents();
            EXPECT_FALSE(p.isVisible());
            EXPECT_EQ(p.ppViewer1->pageCount(), 0);
            return 0;
        });
        TCF_Preview7 window;
        EXPECT_NO_THROW(window.Execute(&r));
        EXPECT_EQ(status, u"Página 1 de …"_qs);
        EXPECT_EQ(campo, u"1"_qs);
        EXPECT_EQ(last, 1); // stopped at the next page
        EXPECT_EQ(runs, 1);
    }
    EXPECT_TRUE(boxes.messages().empty());
}

// Esc on the open zoom list closes the list only; the window stays with its pages, and the next
// Esc, with the list closed, closes the window.
TEST_F(Preview7, EscOnTheOpenZoomListClosesOnlyTheList)
{
    preview([&](TCF_Preview7& p) {
        key(p, Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), p.AdrockComboBox1);
        key(p, Qt::Key_Down, Qt::AltModifier); // opens the list
        QAbstractItemView* lista = p.AdrockComboBox1->view();
        ASSERT_TRUE(lista->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), lista);
        key(p, Qt::Key_Escape);
        EXPECT_FALSE(lista->isVisible());
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(p.AdrockComboBox1->currentText(), u"Largura da Página"_qs);
        EXPECT_EQ(p.ppViewer1->pageCount(), 3);
        key(p, Qt::Key_Escape);
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_EQ(runs, 1);
}

// Opened maximised over a normal geometry of its own: restored, the window is centred on the
// screen and smaller than it, so a window manager leaves its title bar on the screen.
TEST_F(Preview7, RestoredFromMaximisedItIsCentredAndSmallerThanTheScreen)
{
    struct Row {
        QRect tela, normal;
    };
    const Row rows[] = {
        {{0, 0, 1920, 1080}, {192, 108, 1536, 864}},      {{0, 0, 2560, 1600}, {256, 160, 2048, 1280}},
        {{0, 0, 1024, 768}, {102, 77, 819, 614}},         {{0, 0, 800, 600}, {80, 60, 640, 480}},
        {{1920, 24, 1280, 1000}, {2048, 124, 1024, 800}}, // a second screen, a panel at the top
    };
    for (const Row& r : rows)
        EXPECT_EQ(TCF_Preview7::GeometriaNormal(r.tela), r.normal) << r.tela.x() << "," << r.tela.width();

    preview([&](TCF_Preview7& p) {
        const QRect tela = p.screen()->availableGeometry();
        EXPECT_TRUE(p.windowState() & Qt::WindowMaximized);
        p.setWindowState(Qt::WindowNoState); // as a double-click on the title bar restores it
        QApplication::processEvents();
        EXPECT_EQ(p.geometry(), TCF_Preview7::GeometriaNormal(tela));
        EXPECT_TRUE(tela.contains(p.frameGeometry()));
        EXPECT_LT(p.width(), tela.width());
        EXPECT_LT(p.height(), tela.height());
    });
}

TEST_F(Preview7, PrintsThroughTheDialogWithTheCurrentPageOffered)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("preview.pdf"));
    int offered = 0, count = 0;
    preview([&](TCF_Preview7& p) {
        p.ppViewer1->gotoPage(2);
        p.ppViewer1->printDialog = [&](QPrinter& printer, int current, int pages) {
            offered = current;
            count = pages;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(file);
            return true;
        };
        key(p, Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(p.isVisible());
        EXPECT_EQ(p.NumEdit1->Value(), 2);
        EXPECT_EQ(p.L_Status->text(), u"Página 2 de 3"_qs);
        // the button does the same as the shortcut
        QTest::mouseClick(p.B_Imprime, Qt::LeftButton);
    });
    EXPECT_EQ(offered, 2);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(runs, 3); // produced for the screen, then again for each printing
    EXPECT_EQ(PdfPages(file), 3);
    EXPECT_TRUE(boxes.messages().empty());
}

// A report window that previews the report with its Visualiza command.
class ReportWindow : public TCF_Print_Form7 {
public:
    report::Report* report = nullptr;
    void B_VisualizaClick(QObject* Sender) override { Preview(Sender, report); }
};

TEST_F(Preview7, AnErrorWhileProducingOrPrintingReachesTheCallerWhichReleasesTheWindow)
{
    ui::Application app;
    auto form = CreateForm<ReportWindow>();
    form->report = &r;
    form->show();

    // Produced while the real modal loop runs: the window closes, the error box shows, the
    // window goes and the guard is free again.
    fail = true;
    QTimer safety; // never leaves a test waiting on a window that stays open
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TCF_Preview7*>(w))
                w->close();
    });
    safety.start(20000);
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    EXPECT_TRUE(safety.isActive());
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(boxes.messages()[0].text, u"ORA-00942: a tabela ou view não existe"_qs);
    EXPECT_EQ(CF_Preview7, nullptr);
    EXPECT_FALSE(form->BotaoClicado());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form->findChildren<TCF_Preview7*>().isEmpty()); // released

    // Printing fails the same way.
    fail = false;
    boxes.clear();
    ui::ModalAnswerer answer([&](QWidget& w) {
        auto& p = dynamic_cast<TCF_Preview7&>(w);
        p.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&p));
        QApplication::processEvents();
        EXPECT_TRUE(p.Executed());
        fail = true;
        p.ppViewer1->printDialog = [](QPrinter& printer, int, int) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString()); // never written: the report fails first
            return true;
        };
        QTest::mouseClick(p.B_Imprime, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_FALSE(p.isVisible());
        return 0;
    });
    QTest::mouseClick(form->B_Visualiza, Qt::LeftButton);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text, u"ORA-00942: a tabela ou view não existe"_qs);
    EXPECT_FALSE(form->BotaoClicado());
    fail = false;
}

} // namespace
