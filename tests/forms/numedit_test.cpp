// The numeric edit box on real widgets under Brazilian settings: the reading rule, the key
// filter as a table of key sequences (text, caret and beeps after each), entering and leaving
// with the range check, the unfocused drawing and pasted text.
#include "forms/NumEdit.h"

#include "platform/db/format_settings.h"
#include "tests/qt_printers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class NumEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = db::FormatSettings::current();
        db::FormatSettings::current().decimalSeparator = u',';
        db::FormatSettings::current().thousandSeparator = u'.';
        savedBeep = TNumEdit::SystemBeep();
        TNumEdit::SystemBeep() = [this] { ++beeps; };

        window = std::make_unique<QWidget>();
        window->resize(300, 100);
        edit = new TNumEdit(window.get());
        edit->setGeometry(10, 10, 120, 24);
        other = new QLineEdit(window.get());
        other->setGeometry(10, 50, 120, 24);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        other->setFocus(Qt::OtherFocusReason); // the box starts unfocused
        ASSERT_TRUE(other->hasFocus());
    }
    void TearDown() override
    {
        window.reset();
        TNumEdit::SystemBeep() = savedBeep;
        db::FormatSettings::current() = saved;
    }

    // Types the keys: "\b" is Backspace, any other character is typed as is.
    void type(const QString& keys)
    {
        for (QChar c : keys) {
            if (c == u'\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClick(edit, c.toLatin1());
        }
    }

    db::FormatSettings saved;
    std::function<void()> savedBeep;
    int beeps = 0;
    std::unique_ptr<QWidget> window;
    TNumEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

TEST(NumEditValue, ReadsDigitsAndTheFirstSeparatorOnly)
{
    struct Row {
        const char* text;
        double value;
    };
    const Row rows[] = {
        {"1.234,5", 1234.5}, {"", 0},         {"-12", -12}, {"12-3", 123}, {"-", 0},
        {"a1b2", 12},        {"1,2,3", 1.23}, {"-0,00", 0}, {",5", 0.5},   {" -7", 7},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(TNumEdit::ReadValue(QString::fromUtf8(r.text), u','), r.value) << r.text;
    EXPECT_DOUBLE_EQ(TNumEdit::ReadValue(QStringLiteral("1,234.5"), u'.'), 1234.5);
    EXPECT_FALSE(std::signbit(TNumEdit::ReadValue(QStringLiteral("-0"), u',')));

    EXPECT_EQ(TNumEdit::FormatValue(1234567.891, 2, true, u',', u'.'), u"1.234.567,89"_qs);
    EXPECT_EQ(TNumEdit::FormatValue(-1234, 0, true, u',', u'.'), u"-1.234"_qs);
    EXPECT_EQ(TNumEdit::FormatValue(-1234, 2, false, u',', u'.'), u"-1234,00"_qs);
    EXPECT_EQ(TNumEdit::FormatValue(-0.001, 2, true, u',', u'.'), u"0,00"_qs);
    EXPECT_EQ(TNumEdit::FormatValue(999, 0, true, u',', u'.'), u"999"_qs);
}

TEST_F(NumEdit, KeyFilter)
{
    // Each row starts with the box focused, then holds `text` with the caret at `caret` (-1: the
    // whole text selected, as right after the box takes the focus).
    struct Row {
        int decimals;
        const char* text;
        int caret;
        const char* keys;
        const char* expected;
        int expectedCaret;
        int expectedBeeps;
    };
    const Row rows[] = {
        {2, "0,00", -1, "1,234", "1,23", 4, 1}, // the decimal part is full at its end
        {2, "12,34", 4, "5", "12,35", 5, 0},    // ...inside it the last digit makes room
        {2, "12,34", 4, "\b", "12,4", 3, 0},    // Backspace is not held to the decimals
        {2, "0,00", -1, "1.", "1,", 2, 0},      // a full stop types the decimal separator
        {2, "12,34", 1, ",", "12,34", 3, 0},    // a second separator moves the caret past the first
        {2, "12345", 1, ",", "1,23", 2, 0},     // no more digits after the separator than Decimals
        {2, "123", 3, ",45", "123,45", 6, 0},   {2, "0,00", -1, ",", ",", 1, 0}, // all selected: typed over the text
        {0, "15", 1, "-", "-15", 2, 0}, // minus toggles the sign, the caret stays by its digit
        {0, "15", 1, "--", "15", 1, 0},         {0, "0", 1, "-", "0", 1, 0}, // zero has no sign
        {0, "15", -1, "-", "-", 1, 0}, // all selected: a lone minus replaces the text
        {0, "-", 1, "5", "-5", 2, 0},           {0, "15", 2, ",", "15", 2, 1},   // no separator without decimals
        {0, "15", 2, ".", "15", 2, 1},          {2, "-15", 0, "3", "-15", 0, 1}, // nothing in front of the minus sign
        {2, "-15", 0, "\b", "-15", 0, 1},       {2, "-15", 0, "-", "15", 0, 0},
        {2, "15", 2, "a +e", "15", 2, 4}, // letters, blanks and other signs beep
        {2, "15", 1, "0", "105", 2, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text) + " + \"" + r.keys + "\"");
        edit->SetDecimals(static_cast<std::uint8_t>(r.decimals));
        edit->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(edit->hasFocus());
        edit->setText(QString::fromUtf8(r.text));
        if (r.caret < 0)
            edit->selectAll();
        else
            edit->setCursorPosition(r.caret);
        beeps = 0;
        type(QString::fromUtf8(r.keys));
        EXPECT_EQ(edit->text(), QString::fromUtf8(r.expected));
        EXPECT_EQ(edit->cursorPosition(), r.expectedCaret);
        EXPECT_EQ(beeps, r.expectedBeeps);
        other->setFocus(Qt::OtherFocusReason);
    }
}

TEST_F(NumEdit, ControlKeysAndPaste)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->setText(QStringLiteral("12,5"));
    edit->selectAll();
    // copy, then paste over: the clipboard commands pass the filter
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), u"12,5"_qs);
    // pasted text is not filtered; the value follows the reading rule
    QApplication::clipboard()->setText(QStringLiteral("R$ 1.234,56x"));
    edit->setCursorPosition(0);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), u"R$ 1.234,56x"_qs);
    EXPECT_DOUBLE_EQ(edit->Value(), 1234.56);
    EXPECT_EQ(beeps, 0);
    // Ctrl+A selects the whole text, as in any box
    edit->setCursorPosition(2);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), u"R$ 1.234,56x"_qs);
    EXPECT_EQ(beeps, 0);
    // other control characters beep; Delete and the caret keys work as in any box
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(beeps, 1);
    edit->setText(QStringLiteral("123"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClick(edit, Qt::Key_End);
    EXPECT_EQ(edit->text(), u"23"_qs);
    EXPECT_EQ(edit->cursorPosition(), 2);
    EXPECT_EQ(beeps, 1);

    // A window shortcut on Ctrl+Z wins over the box's undo.
    int shortcuts = 0;
    auto* action = new QAction(window.get());
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++shortcuts; });
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_EQ(edit->text(), u"23"_qs);
}

TEST_F(NumEdit, EnteringAndLeaving)
{
    edit->SetDecimals(0);
    edit->SetValue(1234);
    QStringList events;
    edit->OnEnter = [&](QObject*) { events << QStringLiteral("enter:") + edit->text(); };
    edit->OnExit = [&](QObject*) { events << QStringLiteral("exit"); };

    // Unfocused, the number is drawn with thousands separators; focused, the digits alone,
    // all selected.
    EXPECT_EQ(edit->DisplayText(), u"1.234"_qs);
    edit->SetShowSeparator(false);
    EXPECT_EQ(edit->DisplayText(), u"1234"_qs);
    edit->SetShowSeparator(true);
    edit->setText(QStringLiteral("1.234"));
    QTest::mouseClick(edit, Qt::LeftButton);
    ASSERT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->text(), u"1234"_qs);
    EXPECT_EQ(edit->selectedText(), u"1234"_qs); // the click that gave the focus selects all
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_FALSE(edit->hasSelectedText()); // a click with the focus already here places the caret
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(events, (QStringList{"enter:1234", "exit"}));

    // With no range any value leaves the box.
    edit->setFocus(Qt::TabFocusReason);
    edit->setText(QStringLiteral("-99999"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(other->hasFocus());

    // Out of range: the box keeps the focus with its text selected, after the beep or the
    // handler; no exit.
    edit->MinValue = 1;
    edit->MaxValue = 10;
    events.clear();
    edit->setFocus(Qt::TabFocusReason);
    edit->setText(QStringLiteral("11"));
    EXPECT_EQ(events, (QStringList{"enter:-99999"}));
    events.clear();
    events << QStringLiteral("enter:-99999");
    beeps = 0;
    other->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(edit->selectedText(), u"11"_qs);
    EXPECT_EQ(beeps, 1);
    int outOfRange = 0;
    edit->OnOutOfRange = [&](QObject*) { ++outOfRange; };
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(outOfRange, 1);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(events, (QStringList{"enter:-99999"})); // entered once, never left
    edit->setText(QStringLiteral("10"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(events, (QStringList{"enter:-99999", "exit"}));

    // Another window taking the focus is no leaving.
    edit->setFocus(Qt::TabFocusReason);
    edit->setText(QStringLiteral("50"));
    QWidget popup;
    popup.show();
    popup.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(events, (QStringList{"enter:-99999", "exit", "enter:10"}));
}

// The columns holding dark pixels in the unfocused box.
std::pair<int, int> InkColumns(const QImage& image)
{
    int first = image.width(), last = -1;
    for (int y = 4; y < image.height() - 4; ++y) {
        for (int x = 4; x < image.width() - 4; ++x) {
            if (qGray(image.pixel(x, y)) < 100) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST_F(NumEdit, DrawsTheNumberWithItsAlignmentWhenUnfocused)
{
    edit->resize(200, 24);
    edit->SetDecimals(0);
    edit->SetValue(1234567);
    QFont bold = edit->font();
    bold.setPixelSize(13);
    edit->setFont(bold);
    std::pair<int, int> ink[3];
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    for (int i = 0; i < 3; ++i) {
        edit->SetAlignment(alignments[i]);
        ink[i] = InkColumns(edit->grab().toImage());
        ASSERT_GE(ink[i].second, ink[i].first) << i;
    }
    const int textWidth = ink[0].second - ink[0].first;
    EXPECT_LT(ink[0].first, 12);                             // left
    EXPECT_GT(ink[2].second, 200 - 12);                      // right
    EXPECT_NEAR((ink[1].first + ink[1].second) / 2, 100, 3); // centred
    EXPECT_NEAR(ink[1].second - ink[1].first, textWidth, 1);
    // with separators the drawn text is wider than the digits alone
    edit->SetShowSeparator(false);
    const auto plain = InkColumns(edit->grab().toImage());
    EXPECT_LT(plain.second - plain.first, textWidth);
    // disabled: drawn in the grey-text colour, not black
    edit->setEnabled(false);
    const auto grey = InkColumns(edit->grab().toImage());
    EXPECT_EQ(grey.second, -1);
}

} // namespace
