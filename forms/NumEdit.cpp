// TNumEdit: the number box. Reading and formatting the number with the library's separators,
// the filter on typed characters, the drawing of the unfocused box and the range check on
// leaving it.
#include "NumEdit.h"

#include "platform/db/format_settings.h"
#include "platform/ui/user_action.h"

#include <QApplication>
#include <QKeySequence>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

QChar DecimalSeparator() { return db::FormatSettings::current().decimalSeparator; }
QChar ThousandSeparator() { return db::FormatSettings::current().thousandSeparator; }

constexpr QChar kBackspace(u'\b');
constexpr QChar kCopy(0x03);
constexpr QChar kPaste(0x16);
constexpr QChar kCut(0x18);

bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The character a key press types, as the original runtime's key-press event gives it: printable text,
// Backspace, and Ctrl with a letter as its control character. Null for keys that type nothing
// (caret movement, Delete, function keys) and for Enter, Esc and Tab, which belong to the window.
QChar TypedChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return {};
    case Qt::Key_Backspace:
        return kBackspace;
    default:
        break;
    }
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (mods == Qt::ControlModifier) {
        if (e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
            return QChar(e->key() - Qt::Key_A + 1);
        return {};
    }
    if (mods != Qt::NoModifier)
        return {};
    const QString text = e->text();
    if (text.size() == 1 && text[0].isPrint())
        return text[0];
    return {};
}

} // namespace

std::function<void()>& TNumEdit::SystemBeep()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) { QLineEdit::setAlignment(FAlignment | Qt::AlignVCenter); }

double TNumEdit::ReadValue(const QString& text, QChar decimalSeparator)
{
    QString acc = QStringLiteral("0");
    bool separator = false;
    for (QChar c : text) {
        if (IsDigit(c)) {
            acc += c;
        } else if (c == decimalSeparator && !separator) {
            acc += u'.';
            separator = true;
        }
    }
    double v = acc.toDouble();
    if (acc != u"0" && text.startsWith(u'-'))
        v = -v;
    return v == 0 ? 0.0 : v; // never a negative zero
}

QString TNumEdit::FormatValue(double value, int decimals, bool thousands, QChar decimalSeparator,
                              QChar thousandSeparator)
{
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString whole = digits, fraction;
    if (const qsizetype dot = digits.indexOf(u'.'); dot >= 0) {
        whole = digits.left(dot);
        fraction = digits.mid(dot + 1);
    }
    if (thousands) {
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
            whole.insert(i, thousandSeparator);
    }
    QString out = whole;
    if (!fraction.isEmpty())
        out += decimalSeparator + fraction;
    // a value that rounds to zero shows no sign
    const bool negative =
        value < 0 && std::any_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return negative ? QStringLiteral("-") + out : out;
}

double TNumEdit::Value() const { return ReadValue(text(), DecimalSeparator()); }

QString TNumEdit::FixedText(double value) const
{
    return FormatValue(value, FDecimals, false, DecimalSeparator(), ThousandSeparator());
}

QString TNumEdit::DisplayText() const
{
    return FormatValue(Value(), FDecimals, FShowSeparator, DecimalSeparator(), ThousandSeparator());
}

void TNumEdit::SetValue(double value)
{
    setText(FixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetDecimals(std::uint8_t decimals)
{
    const double value = Value();
    FDecimals = decimals;
    setText(FixedText(value));
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetAlignment(Qt::Alignment alignment)
{
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == FAlignment)
        return;
    FAlignment = alignment;
    QLineEdit::setAlignment(alignment | Qt::AlignVCenter);
    if (hasFocus())
        selectAll();
    update();
}

void TNumEdit::SetShowSeparator(bool show)
{
    if (show == FShowSeparator)
        return;
    FShowSeparator = show;
    update();
}

bool TNumEdit::InRange() const
{
    if (MinValue == 0 && MaxValue == 0)
        return true;
    const double v = Value();
    return MinValue <= v && v <= MaxValue;
}

bool TNumEdit::WholeTextSelected() const
{
    // An empty text counts as wholly selected: what is typed replaces nothing.
    return selectedText().size() == text().size();
}

bool TNumEdit::event(QEvent* e)
{
    // The window's shortcuts come before the box's own undo and select-all (the box refuses
    // those characters anyway): Ctrl+Z in the preview is the zoom list's shortcut.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->matches(QKeySequence::Undo) || k->matches(QKeySequence::Redo) || k->matches(QKeySequence::SelectAll))
            return false;
    }
    return QLineEdit::event(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (FEntered)
        return; // the window came back to the front with the focus still here
    FEntered = true;
    FClickFocus = e->reason() == Qt::MouseFocusReason;
    setText(FixedText(Value()));
    QPointer<TNumEdit> self(this);
    if (OnEnter)
        ui::runUserAction(window(), [this] { OnEnter(this); });
    if (self && hasFocus())
        selectAll();
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!FEntered)
        return;
    // Another window or a pop-up took the focus: within its window the focus stays here.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) {
        update();
        return;
    }
    if (InRange()) {
        FEntered = false;
        update();
        if (OnExit)
            ui::runUserAction(window(), [this] { OnExit(this); });
        return;
    }
    QPointer<TNumEdit> self(this);
    if (OnOutOfRange)
        ui::runUserAction(window(), [this] { OnOutOfRange(this); });
    else
        SystemBeep()();
    if (!self)
        return;
    selectAll();
    setFocus(Qt::OtherFocusReason);
}

void TNumEdit::mousePressEvent(QMouseEvent* e)
{
    QLineEdit::mousePressEvent(e);
    if (FClickFocus)
        selectAll();
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    if (FClickFocus) {
        selectAll();
        FClickFocus = false;
    }
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (OnKeyDown) {
        QPointer<TNumEdit> self(this);
        bool handled = false;
        ui::runUserAction(window(), [&] { handled = OnKeyDown(this, e); });
        if (!self || handled)
            return;
    }
    // Select-all is an editing key, not a character to refuse.
    if (e->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    const QChar c = TypedChar(e);
    if (c.isNull() || !FilterChar(c))
        QLineEdit::keyPressEvent(e);
}

bool TNumEdit::FilterChar(QChar c)
{
    const QChar separator = DecimalSeparator();
    auto refuse = [] {
        SystemBeep()();
        return true;
    };
    auto type = [this](QChar ch) {
        insert(QString(ch));
        return true;
    };

    if (c == u',' || c == u'.')
        c = separator;
    if (!(IsDigit(c) || c == separator || c == u'-' || c == kBackspace || c == kCopy || c == kPaste || c == kCut))
        return refuse();
    // nothing in front of the minus sign
    if (c != u'-' && Value() < 0 && cursorPosition() == 0 && !hasSelectedText())
        return refuse();
    if (c == separator && FDecimals == 0)
        return refuse();

    QString t = text();
    const int caret = cursorPosition();
    const bool whole = WholeTextSelected();

    if (c == u'-') {
        if (whole)
            return type(c);
        // the key toggles the sign; the caret keeps its place among the digits
        const double v = Value();
        if (v < 0) {
            t.remove(0, 1);
            setText(t);
            setCursorPosition(std::max(0, caret - 1));
        } else if (v > 0) {
            t.prepend(u'-');
            setText(t);
            setCursorPosition(caret + 1);
        }
        return true;
    }

    if (c == separator) {
        if (whole)
            return type(c);
        if (const qsizetype at = t.indexOf(separator); at >= 0) {
            setCursorPosition(int(at) + 1);
            return true;
        }
        // no more decimals after the new separator than the box takes
        if (t.size() - caret > FDecimals) {
            t.truncate(caret + FDecimals);
            setText(t);
            setCursorPosition(caret);
        }
        return type(c);
    }

    if (IsDigit(c)) {
        const qsizetype at = t.indexOf(separator);
        if (at >= 0 && caret > at && !hasSelectedText() && t.size() - at - 1 >= FDecimals) {
            // the decimal part is full: typing inside it replaces the last digit, at its end it
            // is refused
            if (caret >= t.size())
                return refuse();
            t.chop(1);
            setText(t);
            setCursorPosition(caret);
        }
        return type(c);
    }

    return false; // Backspace and the clipboard commands: the box's own handling
}

void TNumEdit::paintEvent(QPaintEvent* e)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(e);
        return;
    }
    QPainter p(this);
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &opt, &p, this);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &opt, this).marginsRemoved(textMargins());
    area.adjust(2, 0, -2, 0); // the native box's own text margin
    const QString shown = DisplayText();
    const QFontMetrics fm = fontMetrics();
    const int width = fm.horizontalAdvance(shown);
    int x = area.left();
    if (FAlignment & Qt::AlignRight)
        x = area.right() - width;
    else if (FAlignment & Qt::AlignHCenter)
        x = (area.left() + area.right()) / 2 - width / 2;
    // vertically where the native box puts its text, so the number does not jump on focus
    const int y = area.top() + (area.height() - fm.height() + 1) / 2 + fm.ascent();
    p.setClipRect(area);
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    p.drawText(x, y, shown);
}
