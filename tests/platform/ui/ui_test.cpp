// The UI glue on real widgets: user actions and their error boxes, the message and modal
// seams, the application object's windows, the hourglass, key preview and the tool bar.
#include "platform/ui/application.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/message_box.h"
#include "platform/ui/modal.h"
#include "platform/ui/silent_abort.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/user_action.h"
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

// Thrown by one case to show that an exception outside the std::exception hierarchy still ends the
// action with a generic error box.
struct NotAStdException { };

// Runs the deleteLater requests queued so far without an event loop, so a test can tell exactly
// when a released window is destroyed.
void processDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

TEST(UserAction, EndsQuietlyOnSilentAbortAndShowsEveryOtherFailure)
{
    // The application object is created first because each error box takes its title from the
    // application's name, as the last check of each case shows.
    ui::Application app(QStringLiteral("Relatórios"));
    struct Case {
        const char* name;
        std::function<void()> action;
        bool completes;
        QString box; // empty: no box
    };
    const Case cases[] = {
        {"normal", [] {}, true, {}},
        {"silent abort", [] { ui::abort(); }, false, {}},
        {"error with accents", [] { throw std::runtime_error("Data inválida: não há câmara"); }, false,
         QStringLiteral("Data inválida: não há câmara")},
        {"derived error", [] { throw std::out_of_range("Field 'X' not found"); }, false,
         QStringLiteral("Field 'X' not found")},
        {"not a std exception", [] { throw NotAStdException(); }, false, QStringLiteral("Erro desconhecido.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh recorder per case, so each case starts with no recorded messages and the boxes
        // are recorded rather than shown.
        ui::MessageRecorder boxes;
        // runUserAction returns true only when the action ran to its end; a silent abort returns
        // false like a failure but records no box.
        EXPECT_EQ(ui::runUserAction(nullptr, c.action), c.completes);
        if (c.box.isEmpty()) {
            EXPECT_TRUE(boxes.messages().empty());
        } else {
            ASSERT_EQ(boxes.messages().size(), 1u);
            EXPECT_EQ(boxes.messages()[0].kind, ui::MessageKind::Error);
            EXPECT_EQ(boxes.messages()[0].text, c.box);
            EXPECT_EQ(boxes.messages()[0].title, QStringLiteral("Relatórios"));
        }
    }
}

TEST(UserAction, AFailingClickNeverReachesTheEventLoopAndTheButtonKeepsNoFocus)
{
    // Recording the box keeps the failing click from opening a real modal window, which would
    // block the test.
    ui::MessageRecorder boxes;
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* button = new ui::SpeedButton(&window);
    button->setText(QStringLiteral("&Visualiza"));
    button->setGeometry(100, 0, 65, 26);
    QObject* seenSender = nullptr;
    button->setOnClick([&](QObject* sender) {
        seenSender = sender;
        throw std::runtime_error("Falha no comando");
    });
    window.show();
    window.activateWindow();
    // The window must be active before focus and key events reach its widgets; without it the
    // focus and accelerator checks below would be meaningless.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(seenSender, button);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("Falha no comando"));
    // Focus stays on the edit after the click: the button does not take focus, and the failure's
    // box does not move it.
    EXPECT_EQ(QApplication::focusWidget(), edit);

    // The accelerator of the caption clicks the button too (an animated click, a moment later).
    QTest::keyClick(edit, Qt::Key_V, Qt::AltModifier);
    // The animated click fires a moment after the key, so the test waits for the second box
    // instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.messages().size() == 2u; }));
    // The Alt+V combination is taken as the accelerator and is not typed into the edit as text.
    EXPECT_EQ(edit->text(), QString());
}

TEST(UserAction, ConnectActionRunsTheSlotAsAUserAction)
{
    ui::MessageRecorder boxes;
    QWidget window;
    auto* button = new QPushButton(&window);
    int runs = 0;
    // The first run completes, the second aborts silently, the third fails, so only the third
    // click should leave a box.
    ui::connectAction(button, &QPushButton::clicked, &window, [&](bool) {
        ++runs;
        if (runs == 2)
            ui::abort();
        if (runs == 3)
            throw std::runtime_error("terceira");
    });
    button->click();
    button->click();
    // After two clicks no box: a silent abort shows nothing.
    EXPECT_TRUE(boxes.messages().empty());
    button->click();
    EXPECT_EQ(runs, 3);
    ASSERT_EQ(boxes.messages().size(), 1u);
    EXPECT_EQ(boxes.messages()[0].text, QStringLiteral("terceira"));
}

TEST(MessageBoxes, TheQtBoxGoesThroughTheModalSeamWithItsIconAndOneOkButton)
{
    ui::Application app(QStringLiteral("R10"));
    struct Case {
        ui::MessageKind kind;
        QMessageBox::Icon icon;
    };
    // Each message kind maps to one QMessageBox icon; Error maps to Critical.
    for (const Case c :
         {Case{ui::MessageKind::Information, QMessageBox::Information},
          Case{ui::MessageKind::Warning, QMessageBox::Warning}, Case{ui::MessageKind::Error, QMessageBox::Critical}}) {
        int seen = 0;
        // The answerer takes each window passed to the modal seam and returns the answer instead
        // of running a real loop.
        ui::ModalAnswerer answer([&](QWidget& w) {
            auto* box = qobject_cast<QMessageBox*>(&w);
            EXPECT_NE(box, nullptr);
            // Returning here avoids dereferencing a null box after the failed expectation.
            if (!box)
                return 0;
            ++seen;
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->text(), QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "));
            EXPECT_EQ(box->windowTitle(), QStringLiteral("R10"));
            EXPECT_EQ(box->buttons().size(), 1);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
            return int(QMessageBox::Ok);
        });
        ui::showMessage(c.kind, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "));
        // Exactly one window reached the seam for each message.
        EXPECT_EQ(seen, 1);
    }
}

TEST(MessageBoxes, RecordersNestAndRestoreThePreviousService)
{
    ui::MessageRecorder outer;
    {
        ui::MessageRecorder inner;
        // While the inner recorder lives it gets the message; the outer one must not see it.
        ui::warning(QStringLiteral("dentro"));
        EXPECT_EQ(inner.messages().size(), 1u);
    }
    // Once the inner recorder is gone, messages reach the outer one again, which ends with exactly
    // this one message.
    ui::information(QStringLiteral("fora"));
    ASSERT_EQ(outer.messages().size(), 1u);
    EXPECT_EQ(outer.messages()[0].kind, ui::MessageKind::Information);
    EXPECT_EQ(outer.messages()[0].text, QStringLiteral("fora"));
}

TEST(ModalWindows, TheAnswererAnswersAndTheQtServiceRunsARealModalLoop)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Pesquisa"));
    {
        // The answerer returns 7 without showing the dialog and records the window's title.
        ui::ModalAnswerer answer([](QWidget&) { return 7; });
        EXPECT_EQ(ui::execModal(dialog), 7);
        ASSERT_EQ(answer.windows().size(), 1u);
        EXPECT_EQ(answer.windows()[0], QStringLiteral("Pesquisa"));
    }
    // Back on the Qt service: a real modal loop that ends when the dialog is done.
    QTimer::singleShot(0, &dialog, [&] {
        EXPECT_TRUE(dialog.isVisible());
        // Either the modal flag or a non-NonModal modality is accepted.
        EXPECT_TRUE(dialog.isModal() || dialog.windowModality() != Qt::NonModal);
        dialog.done(3);
    });
    EXPECT_EQ(ui::execModal(dialog), 3);
    EXPECT_FALSE(dialog.isVisible());

    // A plain window is shown modally until it is hidden.
    QWidget plain;
    bool wasModal = false;
    QTimer::singleShot(0, &plain, [&] {
        // A plain widget is made application-modal only while it is shown; afterwards its modality
        // is back to NonModal.
        wasModal = plain.isVisible() && plain.windowModality() == Qt::ApplicationModal;
        plain.close();
    });
    ui::execModal(plain);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(plain.isVisible());
    EXPECT_EQ(plain.windowModality(), Qt::NonModal);
}

TEST(ApplicationObject, OwnsItsWindowsAndDestroysThemNewestFirst)
{
    std::vector<QString> destroyed;
    auto track = [&](QWidget* w, const QString& name) {
        // The name is captured by value because the connection outlives this call; destroyed
        // records the order of destruction.
        QObject::connect(w, &QObject::destroyed, [&destroyed, name] { destroyed.push_back(name); });
    };
    {
        ui::Application app;
        EXPECT_EQ(ui::Application::current(), &app);
        auto* a = new QWidget;
        auto* b = new QWidget;
        track(a, "a");
        track(b, "b");
        ui::adoptWindow(a);
        ui::adoptWindow(b);
        // Adopting a window already held does not add it again.
        ui::adoptWindow(a); // once only
        EXPECT_EQ(app.windows(), (std::vector<QWidget*>{a, b}));

        // A released window goes once its queued events are handled.
        auto* c = new QWidget;
        track(c, "c");
        // Release defers deletion: nothing is destroyed until deferred deletes are processed.
        ui::releaseWindow(c);
        EXPECT_TRUE(destroyed.empty());
        processDeferredDeletes();
        EXPECT_EQ(destroyed, (std::vector<QString>{"c"}));

        // One released but not yet gone when the owner goes is destroyed with it.
        auto* d = new QWidget;
        track(d, "d");
        ui::adoptWindow(d);
        // Adopted last, d is destroyed first when the application goes, before b and then a, even
        // though its deferred deletion is still queued.
        ui::releaseWindow(d);
    }
    EXPECT_EQ(destroyed, (std::vector<QString>{"c", "d", "b", "a"}));
    EXPECT_EQ(ui::Application::current(), nullptr);
    // Processing the queue after the application's end must not destroy d a second time.
    processDeferredDeletes(); // nothing left to delete twice
}

TEST(WaitCursor, ShowsTheHourglassWhileItLivesAlsoWhenTheActionFails)
{
    // No override cursor may be set before the test, or the final check would prove nothing.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    ui::MessageRecorder boxes;
    ui::runUserAction(nullptr, [] {
        ui::WaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // Nested wait cursors stack: when the inner one ends, the outer one's cursor is still
            // set.
            ui::WaitCursor inner;
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        // The exception unwinds the outer wait cursor, so the cursor is removed even though the
        // action fails.
        throw std::runtime_error("falhou");
    });
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes.messages().size(), 1u);
}

TEST(KeyPreview, SeesEachKeyOnceBeforeTheControlAndCanKeepItFromTheControl)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* edit = new QLineEdit(&window);
    auto* other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    // A separate window: the preview watches only the window it was created on, so keys typed here
    // pass unseen.
    QWidget elsewhere; // another window: not watched
    auto* foreign = new QLineEdit(&elsewhere);

    std::vector<std::pair<QWidget*, int>> seen;
    new ui::KeyPreview(&window, [&](QWidget* target, QKeyEvent* e) {
        seen.emplace_back(target, e->key());
        // Returning true keeps the key from the control; "axb" therefore leaves "ab" in the edit.
        return e->key() == Qt::Key_X; // keeps x from the control
    });
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    QTest::keyClicks(edit, "axb");
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    // F5 is ignored by the line edit and travels to the window: still seen once.
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(seen, (std::vector<std::pair<QWidget*, int>>{
                        {edit, Qt::Key_A}, {edit, Qt::Key_X}, {edit, Qt::Key_B}, {edit, Qt::Key_F5}}));
    QTest::keyClicks(foreign, "x");
    EXPECT_EQ(foreign->text(), QStringLiteral("x"));
    EXPECT_EQ(seen.size(), 4u);

    // A handler that fails keeps the key from the control and shows the error.
    ui::MessageRecorder boxes;
    // Added alongside the first preview; its exception keeps the key from the edit and shows a
    // box.
    auto* failing =
        new ui::KeyPreview(&window, [](QWidget*, QKeyEvent*) -> bool { throw std::runtime_error("tecla"); });
    QTest::keyClicks(edit, "c");
    EXPECT_EQ(edit->text(), QStringLiteral("ab"));
    EXPECT_EQ(boxes.messages().size(), 1u);
    // Deleting the failing preview removes its effect, so the next key reaches the edit.
    delete failing;
    QTest::keyClicks(edit, "c");
    EXPECT_EQ(edit->text(), QStringLiteral("abc"));
}

TEST(ToolBar, PlacesItemsLeftToRightAtTheirSizesCentredVertically)
{
    ui::ToolBar bar;
    bar.resize(300, 30);
    // A leading separator of 4 shifts the first item 4 pixels to the right.
    bar.addSeparator(4);
    auto* a = new QLabel(&bar);
    auto* b = new QLabel(&bar);
    bar.addItem(a, 65, 26);
    bar.addSeparator(8, true);
    bar.addItem(b, 65, 26);
    bar.show();
    QApplication::processEvents();
    // Item a starts after the 4-pixel separator; y is (30 - 26) / 2 = 2, centring the 26-high item
    // in the 30-high bar.
    EXPECT_EQ(a->geometry(), QRect(4, 2, 65, 26));
    // Item b starts at 4 + 65 + 8 = 77: the first separator, item a's width and the 8-pixel
    // separator.
    EXPECT_EQ(b->geometry(), QRect(77, 2, 65, 26));
}

} // namespace
