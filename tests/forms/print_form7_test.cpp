// The report filter base on real widgets: its tool bar and menu, the command guard (nested
// event loops, failures, the focused edit's exit handling), Sair and the preview routine.
#include "forms/C_Print_Form7.h"

#include "forms/PreviewWindow.h"
#include "platform/ui/application.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/tool_bar.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Flushes pending deferred deletions, so a QPointer to a window released with deleteLater reads
// null only after this call; the preview checks depend on that.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// Waits until the window is really active, because the mouse clicks and key shortcuts the tests
// send only reach an active window. The ASSERT leaves only this helper on failure; the calling
// test goes on.
void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// A filter window as the report windows make them: both buttons bound to its own
// B_VisualizaClick, which runs the test's command.
class FilterForm : public TCF_Print_Form7 {
public:
    // The filter value moves into listaLoteFiltro only on editingFinished, that is, when the edit
    // loses focus or takes Enter. Typing alone leaves it unchanged, which is what the
    // exit-handling test relies on.
    FilterForm()
    {
        edtLote = new QLineEdit(this);
        edtLote->setGeometry(10, 60, 120, 20);
        connect(edtLote, &QLineEdit::editingFinished, this, [this] { listaLoteFiltro = edtLote->text(); });
        B_Imprime->setOnClick([this](QObject* Sender) { B_VisualizaClick(Sender); });
    }
    // Records the sender, the focused widget and the filter value at the moment the guard hands
    // over, then runs the test's command if one is set. With no command a click is only recorded.
    void B_VisualizaClick(QObject* Sender) override
    {
        senders.push_back(Sender);
        focusAtCommand = focusWidget();
        loteAtCommand = listaLoteFiltro;
        if (command)
            command(Sender);
    }

    QLineEdit* edtLote;
    QString listaLoteFiltro;
    // Empty by default; tests set it to nest loops, throw or call Preview from inside the guarded
    // command.
    std::function<void(QObject*)> command;
    std::vector<QObject*> senders;
    // Stays null after a command when the guard took focus away from the edit before calling the
    // handler.
    QWidget* focusAtCommand = nullptr;
    QString loteAtCommand;
};

// Members are built in declaration order and destroyed in reverse, so the form set in SetUp goes
// before boxes and app. boxes collects the message boxes raised, and tests read their kind and
// text from boxes.messages().
class PrintForm7 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // CreateForm runs the creation step, which installs the guard and the bindings; a form
        // built with plain construction has Created() false until shown.
        form = CreateForm<FilterForm>();
        showActive(form.get());
    }
    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }

    ui::Application app;
    ui::MessageRecorder boxes;
    std::unique_ptr<FilterForm> form;
};

TEST_F(PrintForm7, ToolBarButtonsAndMenuAsTheWindowDefinesThem)
{
    TCF_Print_Form7& f = *form;
    EXPECT_EQ(f.size(), QSize(481, 199));
    EXPECT_FALSE(f.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(CreateForm<TCF_Print_Form7>()->windowTitle(), QStringLiteral("Relatorio"));

    struct Button {
        ui::SpeedButton* button;
        QRect place;
        const char* caption;
        const char* hint;
    };
    // Imprime ends at 70 + 65 = 135, where the separator starts. The separator's width of 8 puts
    // Sair at 143, the gap the checks below confirm.
    for (const Button& b : {Button{f.B_Visualiza, {5, 2, 65, 26}, "&Visualiza", "Exibir o relatório em vídeo"},
                            Button{f.B_Imprime, {70, 2, 65, 26}, "&Imprime", "Imprimir o relatório"},
                            Button{f.B_Sair, {143, 2, 65, 26}, "&Sair", "Fechar a janela"}}) {
        SCOPED_TRACE(b.caption);
        EXPECT_EQ(b.button->parentWidget(), f.ToolBar1);
        EXPECT_EQ(b.button->geometry(), b.place);
        EXPECT_EQ(b.button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf8(b.hint));
        EXPECT_TRUE(b.button->font().bold());
        EXPECT_EQ(b.button->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        EXPECT_TRUE(b.button->autoRaise());
        EXPECT_EQ(b.button->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_EQ(f.Template_Separator2->geometry().left(), 135);
    EXPECT_EQ(f.Template_Separator2->width(), 8);

    // Order matters: Visualiza, Imprime, the N2 separator, then Sair. Ctrl+I, Ctrl+P and Ctrl+F4
    // are the shortcuts the later tests press.
    const QList<QAction*> items = f.Print_PopupMenu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], f.Visualiza1);
    EXPECT_EQ(items[1], f.Imprime1);
    EXPECT_EQ(items[2], f.N2);
    EXPECT_EQ(items[3], f.Sair1);
    EXPECT_EQ(f.Visualiza1->text(), QStringLiteral("&Visualiza"));
    EXPECT_EQ(f.Visualiza1->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(f.Imprime1->text(), QStringLiteral("&Imprime"));
    EXPECT_EQ(f.Imprime1->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(f.N2->isSeparator());
    EXPECT_EQ(f.Sair1->text(), QStringLiteral("&Sair"));
    EXPECT_EQ(f.Sair1->shortcut(), QKeySequence(QStringLiteral("Ctrl+F4")));

    // A right click on the window opens the menu.
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(300, 150), f.mapToGlobal(QPoint(300, 150)));
    // sendEvent delivers synchronously, but the menu may appear later, so qWaitFor polls for it.
    // The menu is hidden afterwards so no popup stays open.
    QApplication::sendEvent(&f, &rightClick);
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.Print_PopupMenu->isVisible(); }));
    f.Print_PopupMenu->hide();
}

TEST_F(PrintForm7, AWindowShownWithoutTheCreationStepRunsItBeforeShowing)
{
    // Built without CreateForm, so only showing it can run the creation step.
    FilterForm direct;
    EXPECT_FALSE(direct.Created());
    showActive(&direct);
    EXPECT_TRUE(direct.Created());
    // Clicking a second button inside a running command must be ignored, so only B_Imprime reaches
    // senders. That proves the guard was installed when the window was shown.
    direct.command = [&](QObject*) {
        click(direct.B_Visualiza); // refused: the guard is in place
    };
    click(direct.B_Imprime);
    EXPECT_EQ(direct.senders, (std::vector<QObject*>{direct.B_Imprime}));
}

TEST_F(PrintForm7, TheGuardRunsTheHandlerBoundAtCreationWithItsSender)
{
    click(form->B_Visualiza);
    click(form->B_Imprime);
    EXPECT_EQ(form->senders, (std::vector<QObject*>{form->B_Visualiza, form->B_Imprime}));
    // The menu and its shortcuts click the buttons, so they go through the guard too.
    form->Visualiza1->trigger();
    QTest::keyClick(form.get(), Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(form->senders.size(), 4u);
    EXPECT_EQ(form->senders[2], form->B_Visualiza);
    EXPECT_EQ(form->senders[3], form->B_Imprime);
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(PrintForm7, ASecondCommandWhileOneRunsANestedLoopIsRefusedSilently)
{
    int nestedAttempts = 0;
    // Only the first run nests a loop. The click at the end is the second run and returns at once,
    // which shows the guard was released.
    form->command = [&](QObject*) {
        if (form->senders.size() > 1)
            return; // the run after the first one ended
        EXPECT_TRUE(form->BotaoClicado());
        QEventLoop loop;
        // The timer fires inside the nested loop, while the first command is still running. All
        // three attempts (two clicks and a menu trigger) must leave senders at one entry and raise
        // no message box.
        QTimer::singleShot(0, &loop, [&] {
            click(form->B_Visualiza);
            click(form->B_Imprime);
            form->Visualiza1->trigger();
            nestedAttempts = 3;
            loop.quit();
        });
        loop.exec();
    };
    click(form->B_Visualiza);
    EXPECT_EQ(nestedAttempts, 3);
    EXPECT_EQ(form->senders.size(), 1u);
    EXPECT_TRUE(boxes.messages().empty());
    EXPECT_FALSE(form->BotaoClicado());

    click(form->B_Visualiza);
    EXPECT_EQ(form->senders.size(), 2u);
}

TEST_F(PrintForm7, AFailingCommandShowsItsErrorAndLeavesTheGuardCleared)
{
    // The exception text becomes an Error message box. The guard must still be cleared, so the
    // following click runs normally and adds no second box.
    form->command = [](QObject*) { throw std::runtime_error("ORA-00942: a tabela ou visão não existe"); };
    click(form->B_Imprime);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].kind, ui::MessageKind::Error);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("ORA-00942: a tabela ou visão não existe"));
    EXPECT_FALSE(form->BotaoClicado());

    form->command = nullptr;
    click(form->B_Visualiza);
    EXPECT_EQ(form->senders.size(), 2u);
    EXPECT_EQ(boxes.messages().size(), 1u);
}

TEST_F(PrintForm7, TheFocusedEditsExitHandlingRunsBeforeTheCommand)
{
    form->edtLote->setFocus();
    // keyClicks does not emit editingFinished, so the value is still empty. The buttons take no
    // focus, so clicking one cannot trigger the edit's exit either; the guard itself must move
    // focus away so the edit commits "123" before the command reads it.
    QTest::keyClicks(form->edtLote, "123");
    ASSERT_TRUE(form->listaLoteFiltro.isEmpty());
    click(form->B_Visualiza);
    EXPECT_EQ(form->loteAtCommand, QStringLiteral("123"));
    EXPECT_EQ(form->focusAtCommand, nullptr);
}

TEST_F(PrintForm7, TheBaseAloneDoesNothingOnItsCommandsAndSairCloses)
{
    // The plain base binds no command of its own: its Visualiza and Imprime clicks leave the
    // window open, raise no box and leave the guard clear.
    auto base = CreateForm<TCF_Print_Form7>();
    showActive(base.get());
    base->B_Visualiza->click();
    base->B_Imprime->click();
    EXPECT_TRUE(base->isVisible());
    EXPECT_FALSE(base->BotaoClicado());
    EXPECT_TRUE(boxes.messages().empty());

    click(base->B_Sair);
    EXPECT_FALSE(base->isVisible());
    showActive(base.get());
    // Ctrl+F4 is Sair1's shortcut, so it closes the window the same way the Sair button does.
    QTest::keyClick(base.get(), Qt::Key_F4, Qt::ControlModifier);
    EXPECT_FALSE(base->isVisible());
}

TEST_F(PrintForm7, ConfiguraShowsThePrinterDialogWithPageRanges)
{
    bool pageRanges = false;
    // Answers the modal print dialog with Accepted instead of blocking, and records whether the
    // page-range option was enabled.
    ui::ModalAnswerer answer([&](QWidget& w) {
        auto* dialog = qobject_cast<QPrintDialog*>(&w);
        pageRanges = dialog && dialog->testOption(QAbstractPrintDialog::PrintPageRange);
        return int(QDialog::Accepted);
    });
    form->B_ConfiguraClick(form.get());
    EXPECT_TRUE(pageRanges);
    EXPECT_EQ(answer.windows().size(), 1u);
}

// A preview window that records what it was given.
class RecordingPreview : public QWidget, public TPreviewWindow {
public:
    QWidget* Window() override { return this; }
    void Execute(report::Report* Report) override
    {
        given = Report;
        // Captures CF_Preview7 during Execute, showing that the global points at the running
        // preview only while it runs.
        duringExecute = CF_Preview7;
        if (fail)
            throw std::runtime_error("falha ao produzir o relatório");
    }
    static inline report::Report* given = nullptr;
    static inline TPreviewWindow* duringExecute = nullptr;
    static inline bool fail = false;
};

TEST_F(PrintForm7, PreviewRunsThePreviewWindowOwnedByTheReportWindowAndReleasesIt)
{
    // The stand-in preview goes through the modal seam.
    QPointer<QWidget> shown;
    {
        // The default preview window must be parented to the form and be the one CF_Preview7
        // exposes while it is modal. Returning 0 closes it.
        ui::ModalAnswerer answer([&](QWidget& w) {
            shown = &w;
            EXPECT_EQ(w.parentWidget(), form.get());
            EXPECT_EQ(CF_Preview7 ? CF_Preview7->Window() : nullptr, &w);
            return 0;
        });
        form->Preview(form->B_Visualiza, nullptr);
        EXPECT_EQ(answer.windows(), (std::vector<QString>{QStringLiteral("Visualização")}));
    }
    // After Preview returns, the global is cleared and the window is only scheduled for deletion,
    // so the QPointer becomes null only after the deferred deletes run.
    EXPECT_EQ(CF_Preview7, nullptr);
    ASSERT_FALSE(shown.isNull());
    processDeferredDeletes();
    EXPECT_TRUE(shown.isNull());

    // A registered preview window gets the report; it is released also when it fails, and the
    // failure reaches the command's error box.
    auto previous = SetPreviewFactory([&](QWidget*) { return new RecordingPreview; });
    auto* report = reinterpret_cast<report::Report*>(&shown); // any address stands for the report
    form->Preview(form.get(), report);
    // The pointer is only compared, never dereferenced.
    EXPECT_EQ(RecordingPreview::given, report);
    EXPECT_NE(RecordingPreview::duringExecute, nullptr);
    processDeferredDeletes();
    // No top-level window may survive the preview once deferred deletes have run.
    EXPECT_TRUE(app.windows().empty());

    RecordingPreview::fail = true;
    // Preview runs inside the guarded command, so an Execute failure must become the command's
    // error box. CF_Preview7 must still be cleared and the window released.
    form->command = [&](QObject* Sender) { form->Preview(Sender, report); };
    click(form->B_Visualiza);
    RecordingPreview::fail = false;
    SetPreviewFactory(previous);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("falha ao produzir o relatório"));
    EXPECT_EQ(CF_Preview7, nullptr);
    EXPECT_FALSE(form->BotaoClicado());
    processDeferredDeletes();
    EXPECT_TRUE(app.windows().empty());
}

} // namespace
