#pragma once
// TNumEdit: a single-line box for one number. Focused, it is a plain edit box holding the number
// in fixed notation and filters the characters typed so that only a well-formed number goes in;
// unfocused, it draws the number itself (thousands separators if wished) with its alignment.
// Leaving it checks an optional range and keeps the focus when the value falls outside.
// Separators are the library's regional settings (db::FormatSettings::current()).
//
// The number is not stored: Value reads the text every time. Pasted text is not filtered.

#include <QLineEdit>

#include <cstdint>
#include <functional>

class QKeyEvent;

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    // Returns true when the key was handled and the box must not take it.
    using TKeyEvent = std::function<bool(QObject* Sender, QKeyEvent* Key)>;

    explicit TNumEdit(QWidget* parent = nullptr);

    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment alignment); // Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter
    std::uint8_t Decimals() const { return FDecimals; }
    void SetDecimals(std::uint8_t decimals);
    bool ShowSeparator() const { return FShowSeparator; }
    void SetShowSeparator(bool show);
    double Value() const;
    void SetValue(double value);
    double MinValue = 0; // both zero: no range
    double MaxValue = 0;

    // The focus arrived (after the text became the fixed-notation value, before all of it is
    // selected); the focus left with the value in range; the focus left with it out of range
    // (none: the system beep).
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TNotifyEvent OnOutOfRange;
    // Every key pressed in the box, before the box handles it (the original runtime's key-down event).
    TKeyEvent OnKeyDown;

    // The system beep of refused keys and of a value out of range; tests replace it.
    static std::function<void()>& SystemBeep();

    // The text the box draws when it does not have the focus.
    QString DisplayText() const;

    // The number under the reading rule: the digits and the first decimal separator of the text
    // (everything else skipped), negative when the text starts with "-".
    static double ReadValue(const QString& text, QChar decimalSeparator);
    // The number in fixed notation with `decimals` digits, optionally with thousands separators.
    static QString FormatValue(double value, int decimals, bool thousands, QChar decimalSeparator,
                               QChar thousandSeparator);

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // The character filter; returns true when the character was dealt with (typed, moved the
    // caret, toggled the sign or refused) and the box must not take the key.
    bool FilterChar(QChar c);
    QString FixedText(double value) const;
    bool InRange() const;
    bool WholeTextSelected() const;

    Qt::Alignment FAlignment = Qt::AlignRight;
    std::uint8_t FDecimals = 2;
    bool FShowSeparator = true;
    bool FEntered = false;    // the enter handling ran and the exit handling has not
    bool FClickFocus = false; // the focus came with the mouse button now held down
};
