// The report windows' controls that Qt lacks: the data-bound lookup list, the date edit that
// may be left empty (dates read as the library reads them), the radio group with an item index
// and the memo that reports leaving it.
#include "Controles.h"

#include "platform/db/date_time.h"
#include "platform/ui/message_box.h"
#include "platform/ui/silent_abort.h"
#include "platform/ui/user_action.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <cmath>

#include <utility>

// --- TDBLookupComboBox ------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    // activated fires only on the user's choice, so choices made in code go through Choose
    // directly.
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ui::runUserAction(window(), [&] { Choose(index); }); });
}

void TDBLookupComboBox::SetListSource(db::ClientDataSet* dataSet, const QString& keyField, const QString& listField)
{
    // The list is filled at once from the data set's current rows.
    FDataSet = dataSet;
    FKeyField = keyField;
    FListField = listField;
    Refresh();
}

void TDBLookupComboBox::Refresh()
{
    clear();
    FKeys.clear();
    // A missing or closed data set leaves the list and its keys empty.
    if (!FDataSet || !FDataSet->active())
        return;
    // Walking the rows moves the data set, so its current row is saved and restored around the
    // walk.
    const db::Bookmark keep = FDataSet->bookmark();
    for (FDataSet->first(); !FDataSet->eof(); FDataSet->next()) {
        // FKeys runs parallel to the items: item i has key FKeys[i].
        FKeys.push_back(FDataSet->fieldByName(FKeyField).value());
        addItem(FDataSet->fieldByName(FListField).asString());
    }
    if (keep >= 0)
        FDataSet->gotoBookmark(keep);
    // After a refresh no item is chosen, so KeyValue is null until something is chosen.
    setCurrentIndex(-1);
}

db::Variant TDBLookupComboBox::KeyValue() const
{
    const int i = currentIndex();
    // With no item chosen (-1), or an index past the keys, the key is null.
    return i >= 0 && size_t(i) < FKeys.size() ? FKeys[size_t(i)] : db::Variant::null();
}

void TDBLookupComboBox::SetKeyValue(const db::Variant& key)
{
    for (size_t i = 0; i < FKeys.size(); ++i) {
        // A null or empty key never matches anything; when keys repeat, the first matching item is
        // chosen.
        if (!key.isEmptyOrNull() && db::Variant::compare(FKeys[i], key) == 0) {
            Choose(int(i));
            return;
        }
    }
    // A key not found clears the choice.
    setCurrentIndex(-1);
}

void TDBLookupComboBox::Choose(int index)
{
    setCurrentIndex(index);
    if (FDataSet && FDataSet->active() && index >= 0 && size_t(index) < FKeys.size())
        FDataSet->locate(FKeyField, FKeys[size_t(index)]);
}

void TDBLookupComboBox::showPopup()
{
    // The flag records that the popup really opened, so OnCloseUp runs once for each opening.
    FListaAberta = true;
    QComboBox::showPopup();
}

void TDBLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    // A hidePopup with no popup open, or a second call, returns before OnCloseUp.
    if (!std::exchange(FListaAberta, false))
        return;
    if (OnCloseUp)
        ui::runUserAction(window(), [this] { OnCloseUp(); });
}

// --- TcxDateEdit ------------------------------------------------------------------------------

TcxDateEdit::TcxDateEdit(QWidget* parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

namespace {

// Day, month and year of the field's text: one or two digits for the day and the month, two or
// four for the year (two digits: 2000-2049 below 50, else 1900-1999, as the library reads
// dates). The mask leaves only digits and the two "/" in the text.
std::optional<QDate> LeData(const QString& texto)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    int ano = m.captured(3).toInt();
    // A two-digit year below 50 is taken as 20xx, otherwise as 19xx: "49" gives 2049 and "50"
    // gives 1950.
    if (m.capturedLength(3) == 2)
        ano += ano < 50 ? 2000 : 1900;
    const QDate d(ano, m.captured(2).toInt(), m.captured(1).toInt());
    // Days that do not exist, such as 31/02, read as no date.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Day count 0 in Texto: count 2 gives 01/01/1900.
const QDate kInicioContagem(1899, 12, 30);

} // namespace

std::optional<double> TcxDateEdit::Date() const
{
    const std::optional<QDate> d = LeData(text());
    if (!d)
        return std::nullopt;
    return db::dayCountFromDate(*d);
}

void TcxDateEdit::SetDate(std::optional<double> dayCount)
{
    // No date empties the field.
    if (!dayCount)
        clear();
    else
        setText(Texto(*dayCount));
}

QString TcxDateEdit::Texto(double dayCount)
{
    // The time of day is dropped: 2.75 shows as 01/01/1900.
    return kInicioContagem.addDays(qint64(std::floor(dayCount))).toString(QStringLiteral("dd/MM/yyyy"));
}

QString TcxDateEdit::DisplayText() const { return displayText(); }

bool TcxDateEdit::Vazia() const
{
    // A field left holding only the mask's slashes and blanks counts as empty.
    for (QChar c : text())
        if (c != u'/' && !c.isSpace())
            return false;
    return true;
}

bool TcxDateEdit::Completa()
{
    if (Vazia()) {
        // Leftover mask text is cleared, and an empty field is accepted.
        if (!text().isEmpty() && text() != u"//")
            clear();
        return true;
    }
    const std::optional<double> d = Date();
    // Text that reads as no date fails and is left as typed.
    if (!d)
        return false;
    // Readable text is rewritten in full, so "1/2/24" becomes "01/02/2024".
    const QString completo = Texto(*d);
    if (text() != completo)
        setText(completo);
    return true;
}

void TcxDateEdit::Recusa()
{
    ui::warning(QStringLiteral("Data inválida: \"%1\". Informe a data como dd/mm/aaaa.").arg(displayText()), window());
    // The focus goes back to the field with its text selected, so the user can retype it.
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

std::optional<double> TcxDateEdit::DataConfirmada()
{
    // A date that cannot be read stops the running command after the warning; an empty field
    // returns no date instead.
    if (!Completa()) {
        Recusa();
        ui::abort();
    }
    return Date();
}

void TcxDateEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (Completa())
        return;
    // The user moved on to another control of the window: the text is refused once the focus has
    // settled there (not while it moves). A command clearing the focus, or another window taking
    // it, leaves the refusal to whatever reads the date.
    const Qt::FocusReason r = e->reason();
    if (r != Qt::TabFocusReason && r != Qt::BacktabFocusReason && r != Qt::MouseFocusReason &&
        r != Qt::ShortcutFocusReason)
        return;
    // The check waits for the event loop, after the focus has settled on the other control.
    QTimer::singleShot(0, this, [this] {
        // No warning is given if the user came back to the field, the text became readable, or the
        // window is hidden.
        if (!hasFocus() && !Completa() && window()->isVisible())
            ui::runUserAction(window(), [this] { Recusa(); });
    });
}

// --- TRadioGroup ------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), FItems(items), FGroup(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    // A top margin is added only when the group shows a caption.
    grid->setContentsMargins(6, caption.isEmpty() ? 0 : 4, 6, 2);
    grid->setVerticalSpacing(0);
    // Rows are items divided by columns, rounded up: 5 items in 2 columns give 3 rows, and item i
    // goes to row i%3, column i/3, filling each column top down.
    const int rows = (int(items.size()) + columns - 1) / qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        FGroup->addButton(b, i);
        grid->addWidget(b, i % qMax(1, rows), i / qMax(1, rows));
    }
    // The tab stop is moved each time the checked button changes.
    connect(FGroup, &QButtonGroup::buttonToggled, this, [this] { AtualizaParadaTab(); });
    AtualizaParadaTab();
}

void TRadioGroup::AtualizaParadaTab()
{
    const QList<QAbstractButton*> botoes = FGroup->buttons();
    QAbstractButton* parada = FGroup->checkedButton();
    if (!parada && !botoes.isEmpty())
        parada = botoes.front();
    for (QAbstractButton* b : botoes)
        b->setFocusPolicy(b == parada ? Qt::StrongFocus : Qt::ClickFocus);
}

// checkedId gives -1 when no button is checked.
int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* b = FGroup->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* c = FGroup->checkedButton()) {
        // An exclusive group keeps its checked button from being unchecked, so exclusivity is
        // lifted just while it is cleared.
        FGroup->setExclusive(false);
        c->setChecked(false);
        FGroup->setExclusive(true);
    }
}

// --- TMemo ------------------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves the focus instead of typing a tab into the text.
    setTabChangesFocus(true);
}

QStringList TMemo::Lines() const
{
    const QString t = toPlainText();
    // Empty text gives no lines, not one empty line.
    if (t.isEmpty())
        return {};
    // For example, "a\nb\n" gives "a" and "b".
    QStringList lines = t.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it starts none
    return lines;
}

void TMemo::AddLine(const QString& line)
{
    QString t = toPlainText();
    // A line break is added only when missing: "a" plus "b" becomes "a\nb".
    if (!t.isEmpty() && !t.endsWith(u'\n'))
        t += u'\n';
    setPlainText(t + line);
}

void TMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    // OnExit runs after the base class has handled the focus loss.
    if (OnExit)
        ui::runUserAction(window(), [this] { OnExit(); });
}

void TMemo::keyPressEvent(QKeyEvent* e)
{
    bool handled = false;
    if (OnKeyDown)
        ui::runUserAction(window(), [&] { handled = OnKeyDown(e); });
    // A key the OnKeyDown handler reports as handled never reaches the editor.
    if (!handled)
        QPlainTextEdit::keyPressEvent(e);
}
