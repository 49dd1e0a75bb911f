// The base window of the report windows: construction of the window and its white tool strip,
// the key preview that turns Enter into Tab (and into a column move in a data grid), and the
// field flags derived windows set on their data sets.
#include "C_Global_Form7.h"

#include "platform/db/data_set.h"
#include "platform/ui/key_preview.h"
#include "platform/ui/tool_bar.h"

#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTableView>

namespace {

// The character code Enter types, which FormKeyPress compares against.
constexpr QChar EnterKey(13);

// Moves a grid's current cell one column to the right in the order shown, skipping hidden
// columns and wrapping from the last to the first; the row stays.
void SelectNextColumn(QTableView& grid)
{
    const QModelIndex current = grid.currentIndex();
    QAbstractItemModel* model = grid.model();
    if (!model || !current.isValid())
        return;
    const QHeaderView* header = grid.horizontalHeader();
    const int count = header->count();
    // The step starts from the column's shown position, not its model index, so moving columns in
    // the header changes the order.
    const int visual = header->visualIndex(current.column());
    for (int step = 1; step <= count; ++step) {
        // The modulo wraps around: with 4 columns, visual 3 plus 1 gives 0, the first shown
        // column.
        const int logical = header->logicalIndex((visual + step) % count);
        // Hidden columns are skipped; after count steps the loop comes back to the current column
        // itself.
        if (!header->isSectionHidden(logical)) {
            grid.setCurrentIndex(model->index(current.row(), logical, current.parent()));
            return;
        }
    }
}

} // namespace

// No maximize button is requested, which goes with the fixed size that SetClientSize sets.
TCF_Global_Form7::TCF_Global_Form7(QWidget* Owner)
    : TDialogo7(Owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette pal = palette();
    // The window background takes the button colour, while the tool strip below is painted white
    // on its own.
    pal.setColor(QPalette::Window, pal.color(QPalette::Button));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Panel_ToolBar = ui::whitePanel(this, "Panel_ToolBar");
    Panel_TopToolBar = ui::whitePanel(Panel_ToolBar, "Panel_TopToolBar");
    ToolBar1 = new ui::ToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    QPalette white = ToolBar1->palette();
    white.setColor(QPalette::Window, Qt::white);
    ToolBar1->setPalette(white);
    ToolBar1->setAutoFillBackground(true);
    Template_Separator1 = ToolBar1->addSeparator(4);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    Panel_Separator_1 = ui::whitePanel(ToolBar1, "Panel_Separator_1");
    ToolBar1->addItem(Panel_Separator_1, 1, 26);
    Bevel_Panel = new ui::BevelLine(Panel_ToolBar);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));

    // The size is fixed only after the strip's widgets exist, because SetClientSize lays them out.
    SetClientSize(615, 335);
    // Every key of the window goes to PreviewKey before its controls see it.
    new ui::KeyPreview(this, [this](QWidget*, QKeyEvent* event) { return PreviewKey(event); });
}

TCF_Global_Form7::~TCF_Global_Form7() = default;

void TCF_Global_Form7::Create()
{
    // Create may run from CreateForm and again from showEvent, and FormCreate must run only once.
    if (FCreated)
        return;
    FCreated = true;
    FormCreate(this);
}

void TCF_Global_Form7::FormCreate(QObject*) { }

void TCF_Global_Form7::SetClientSize(int Width, int Height)
{
    setFixedSize(Width, Height);
    LayOutToolStrip();
}

void TCF_Global_Form7::LayOutToolStrip()
{
    const int w = width();
    // The strip is 37 pixels high: a 5-pixel top panel, the tool bar at 5 to 35, and a 3-pixel
    // bevel from 34 that overlaps the bar's last pixel.
    Panel_ToolBar->setGeometry(0, 0, w, 37);
    Panel_TopToolBar->setGeometry(0, 0, w, 5);
    ToolBar1->setGeometry(0, 5, w, 30);
    Bevel_Panel->setGeometry(0, 34, w, 3);
    // Raising the bevel keeps it drawn over the tool bar it overlaps.
    Bevel_Panel->raise();
}

void TCF_Global_Form7::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The strip follows any later width change.
    LayOutToolStrip();
}

void TCF_Global_Form7::showEvent(QShowEvent* event)
{
    // A window shown without CreateForm still gets its creation step before it first appears.
    Create();
    // The window is centred only on its first show, so later shows keep the place the user moved
    // it to.
    if (!FCentred) {
        FCentred = true;
        if (QScreen* s = screen()) {
            QRect frame = frameGeometry();
            // The whole frame, title bar included, is centred on the screen's available area.
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QDialog::showEvent(event);
}

bool TCF_Global_Form7::PreviewKey(QKeyEvent* event)
{
    // The typed character, as the key-press handler sees it: Enter (with or without Shift) is
    // character 13; keys that type nothing are not characters.
    QChar key;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Return and the keypad Enter both count, with or without Shift; with Ctrl, Alt or Meta they
    // are no character.
    if (enter && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        key = EnterKey;
    else if (!enter && !event->text().isEmpty())
        key = event->text().at(0);
    // Keys that type nothing are passed on untouched.
    if (key.isNull())
        return false;
    FormKeyPress(this, key);
    // The result is true only when FormKeyPress cleared the character.
    return key.isNull();
}

void TCF_Global_Form7::FormKeyPress(QObject*, QChar& Key)
{
    if (Key != EnterKey)
        return;
    // In a grid, Key stays set, so the grid also gets the Enter after the column moves.
    if (auto* grid = qobject_cast<QTableView*>(focusWidget())) {
        SelectNextColumn(*grid);
        return;
    }
    // Clearing Key tells PreviewKey the Enter was used up, and the focus moves as Tab would move
    // it.
    Key = QChar();
    focusNextChild();
}

void TCF_Global_Form7::SetFlagField(db::DataSet& DataSet, const QStringList& Field, unsigned Flags)
{
    // Flags are replaced, not combined.
    for (const QString& name : Field)
        DataSet.fieldByName(name).providerFlags = Flags;
}

void TCF_Global_Form7::SetFlagKey(db::DataSet& DataSet, const QStringList& Keys)
{
    // Going on with an empty list would take in-where away from every field.
    if (Keys.isEmpty())
        return;
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        db::Field& field = DataSet.field(i);
        // Names must match exactly, case included.
        if (Keys.contains(field.name(), Qt::CaseSensitive))
            field.providerFlags = db::pfInUpdate | db::pfInWhere | db::pfInKey;
        else
            field.providerFlags &= ~unsigned(db::pfInWhere);
    }
}
