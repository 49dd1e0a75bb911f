#pragma once
// Controls of the report windows that Qt has no direct counterpart for: a drop-down
// list bound to a data set (the key of the chosen row, the data set's cursor following the
// choice), a date edit that may be empty, a radio group with an item index, and a memo that
// tells when the focus leaves it.

#include "platform/db/client_data_set.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <functional>
#include <optional>

class QButtonGroup;

// A list of one data set's rows (ListField shown, KeyField the value), as the original runtime's lookup
// combo box: setting the key moves the data set to that row; choosing a row does the same.
class TDBLookupComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);

    void SetListSource(db::ClientDataSet* dataSet, const QString& keyField, const QString& listField);
    // Re-reads the rows of the list source (after it opened).
    void Refresh();

    db::Variant KeyValue() const;
    // Selects the row with this key and makes it the list source's current row; a key no row
    // has leaves the list without selection.
    void SetKeyValue(const db::Variant& key);

    // The list closed (by a choice or not): the original runtime's close-up event.
    std::function<void()> OnCloseUp;

    void showPopup() override;
    void hidePopup() override;

private:
    void Choose(int index);

    db::ClientDataSet* FDataSet = nullptr;
    QString FKeyField, FListField;
    std::vector<db::Variant> FKeys;
    bool FListaAberta = false; // the close-up event follows only a list that was open
};

// A date edit with the mask "dd/mm/yyyy", the library's own date format, whatever the system
// locale: a separator typed where the mask has "/" ("15.12.2026", "15-12-2026") is taken as
// that "/", and the text is read as day, month, year. Its text may be empty.
//
// What the field reads as a date it completes when the focus leaves it (a one-digit day or
// month, a two-digit year: "15/12/26" becomes "15/12/2026"); a text that is no date (31/02/2025,
// 15/1_/____) is refused: a warning names it and the focus goes back to the field. Commands read
// the date through DataConfirmada, which refuses such a text the same way and ends the command.
class TcxDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TcxDateEdit(QWidget* parent = nullptr);
    // The date as a day count; nothing when the text is empty or not a date.
    std::optional<double> Date() const;
    void SetDate(std::optional<double> dayCount);
    // The text as shown ("dd/mm/yyyy", blanks where nothing is typed).
    QString DisplayText() const;
    // Nothing typed.
    bool Vazia() const;
    // The date a command reads: nothing when the field is empty; a date, its text completed;
    // any other text: a warning naming it, the focus back in the field, and the command ends
    // (silent abort).
    std::optional<double> DataConfirmada();
    // A day count as the field writes it, "dd/mm/yyyy" (the time of day is dropped).
    static QString Texto(double dayCount);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    // Rewrites a readable text in full; false when the text is neither empty nor a date.
    bool Completa();
    void Recusa();
};

// A radio group: items, the index of the checked item (-1 for none), one or more columns.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QStringList Items() const { return FItems; }

private:
    // Tab enters the group at its checked item (the first one when none is checked); the arrow
    // keys move among the items.
    void AtualizaParadaTab();

    QStringList FItems;
    QButtonGroup* FGroup;
};

// A multi-line memo that reports the focus leaving it (the original runtime's exit event) and passes
// key presses to a handler before the text takes them.
class TMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    QStringList Lines() const;
    void AddLine(const QString& line);

    std::function<void()> OnExit;
    // Returns true when the key was handled (the memo then ignores it).
    std::function<bool(QKeyEvent*)> OnKeyDown;

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};
