#include "Controles.h"

#include "platform/db/date_time.h"
#include "platform/db/format_settings.h"
#include "platform/ui/user_action.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRadioButton>

#include <utility>

// --- TDBLookupComboBox ------------------------------------------------------------------------

TDBLookupComboBox::TDBLookupComboBox(QWidget* parent) : QComboBox(parent)
{
    connect(this, qOverload<int>(&QComboBox::activated), this,
            [this](int index) { ui::runUserAction(window(), [&] { Choose(index); }); });
}

void TDBLookupComboBox::SetListSource(db::ClientDataSet* dataSet, const QString& keyField, const QString& listField)
{
    FDataSet = dataSet;
    FKeyField = keyField;
    FListField = listField;
    Refresh();
}

void TDBLookupComboBox::Refresh()
{
    clear();
    FKeys.clear();
    if (!FDataSet || !FDataSet->active())
        return;
    const db::Bookmark keep = FDataSet->bookmark();
    for (FDataSet->first(); !FDataSet->eof(); FDataSet->next()) {
        FKeys.push_back(FDataSet->fieldByName(FKeyField).value());
        addItem(FDataSet->fieldByName(FListField).asString());
    }
    if (keep >= 0)
        FDataSet->gotoBookmark(keep);
    setCurrentIndex(-1);
}

db::Variant TDBLookupComboBox::KeyValue() const
{
    const int i = currentIndex();
    return i >= 0 && size_t(i) < FKeys.size() ? FKeys[size_t(i)] : db::Variant::null();
}

void TDBLookupComboBox::SetKeyValue(const db::Variant& key)
{
    for (size_t i = 0; i < FKeys.size(); ++i) {
        if (!key.isEmptyOrNull() && db::Variant::compare(FKeys[i], key) == 0) {
            Choose(int(i));
            return;
        }
    }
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
    FListaAberta = true;
    QComboBox::showPopup();
}

void TDBLookupComboBox::hidePopup()
{
    QComboBox::hidePopup();
    if (!std::exchange(FListaAberta, false))
        return;
    if (OnCloseUp)
        ui::runUserAction(window(), [this] { OnCloseUp(); });
}

// --- TcxDateEdit ------------------------------------------------------------------------------

TcxDateEdit::TcxDateEdit(QWidget* parent) : QLineEdit(parent) { setInputMask(QStringLiteral("99/99/9999;_")); }

std::optional<double> TcxDateEdit::Date() const { return db::parseDateTime(text(), db::FormatSettings::current()); }

void TcxDateEdit::SetDate(std::optional<double> dayCount)
{
    if (!dayCount)
        clear();
    else
        setText(db::formatDateTime(QStringLiteral("dd/mm/yyyy"), *dayCount, db::FormatSettings::current()));
}

QString TcxDateEdit::DisplayText() const { return displayText(); }

// --- TRadioGroup ------------------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(caption, parent), FItems(items), FGroup(new QButtonGroup(this))
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, caption.isEmpty() ? 0 : 4, 6, 2);
    grid->setVerticalSpacing(0);
    const int rows = (int(items.size()) + columns - 1) / qMax(1, columns);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        FGroup->addButton(b, i);
        grid->addWidget(b, i % qMax(1, rows), i / qMax(1, rows));
    }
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

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* b = FGroup->button(index)) {
        b->setChecked(true);
    } else if (QAbstractButton* c = FGroup->checkedButton()) {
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
    setTabChangesFocus(true);
}

QStringList TMemo::Lines() const
{
    const QString t = toPlainText();
    if (t.isEmpty())
        return {};
    QStringList lines = t.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // a final line break ends the last line, it starts none
    return lines;
}

void TMemo::AddLine(const QString& line)
{
    QString t = toPlainText();
    if (!t.isEmpty() && !t.endsWith(u'\n'))
        t += u'\n';
    setPlainText(t + line);
}

void TMemo::focusOutEvent(QFocusEvent* e)
{
    QPlainTextEdit::focusOutEvent(e);
    if (OnExit)
        ui::runUserAction(window(), [this] { OnExit(); });
}

void TMemo::keyPressEvent(QKeyEvent* e)
{
    bool handled = false;
    if (OnKeyDown)
        ui::runUserAction(window(), [&] { handled = OnKeyDown(e); });
    if (!handled)
        QPlainTextEdit::keyPressEvent(e);
}
