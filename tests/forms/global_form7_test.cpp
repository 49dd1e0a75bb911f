// The base window on real widgets: its tool strip, Enter moving the focus as Tab does, Enter
// in a grid moving the selected column, the keys it leaves alone, and the field flags.
#include "forms/C_Global_Form7.h"

#include "platform/db/client_data_set.h"
#include "platform/db/db_error.h"
#include "platform/ui/tool_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A derived window with the controls a report window uses, in tab order: a line edit, a
// drop-down, an editable drop-down, a label and a disabled edit (not tab stops), a multi-line
// memo, a grid and a last line edit; plus a default button that is no tab stop.
class TestForm : public TCF_Global_Form7 {
public:
    // The geometries keep every control below the tool strip, which ends at height 37.
    // Construction order gives the default tab chain that the Enter test expects, running from edt
    // through edtUltimo.
    TestForm()
    {
        edt = new QLineEdit(this);
        edt->setGeometry(10, 50, 100, 20);
        cbx = new QComboBox(this);
        cbx->addItems({QStringLiteral("Todas"), QStringLiteral("Conforme"), QStringLiteral("Não Conforme")});
        cbx->setGeometry(10, 80, 100, 20);
        cbxEditavel = new QComboBox(this);
        cbxEditavel->setEditable(true);
        cbxEditavel->addItems({QStringLiteral("A"), QStringLiteral("B")});
        cbxEditavel->setGeometry(10, 110, 100, 20);
        auto* label = new QLabel(QStringLiteral("Lotes"), this);
        label->setGeometry(120, 50, 50, 20);
        auto* disabled = new QLineEdit(this);
        disabled->setEnabled(false);
        disabled->setGeometry(120, 80, 50, 20);
        memo = new QPlainTextEdit(this);
        memo->setGeometry(10, 140, 200, 60);
        grid = new QTableWidget(3, 3, this);
        grid->setGeometry(220, 50, 300, 150);
        edtUltimo = new QLineEdit(this);
        edtUltimo->setGeometry(10, 210, 100, 20);
        padrao = new QPushButton(QStringLiteral("OK"), this);
        // As a dialog's default button it would be clicked by Enter. NoFocus keeps it out of the
        // tab chain, and the tests count its clicked signal to show that the form consumes Enter
        // first.
        padrao->setFocusPolicy(Qt::NoFocus);
        padrao->setDefault(true);
        padrao->setGeometry(530, 210, 60, 24);
    }
    QLineEdit* edt;
    QComboBox* cbx;
    QComboBox* cbxEditavel;
    QPlainTextEdit* memo;
    QTableWidget* grid;
    QLineEdit* edtUltimo;
    QPushButton* padrao;
};

class GlobalForm7 : public ::testing::Test {
protected:
    void SetUp() override
    {
        // press sends keys to QApplication::focusWidget(), which is only set once the window is
        // active, so SetUp waits for activation before any test runs.
        form = CreateForm<TestForm>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void focus(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        // This stops the test here if the widget refused the focus, for example because it is
        // disabled or has no focus policy. Otherwise a later check would wrongly blame the key
        // handling.
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    void press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Each click goes to whatever holds the focus at that moment, so a series of presses
        // follows the focus as it moves.
        QTest::keyClick(QApplication::focusWidget(), key, mods);
    }
    std::unique_ptr<TestForm> form;
};

TEST_F(GlobalForm7, FixedSizeWindowCentredWithTheWhiteToolStrip)
{
    // minimumSize equal to maximumSize means the window can't be resized; the centre check
    // compares against the screen's available area, not the full screen.
    EXPECT_EQ(form->windowTitle(), QStringLiteral("<Inserir um Título>"));
    EXPECT_EQ(form->size(), QSize(615, 335));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(form->geometry().center(), form->screen()->availableGeometry().center());
    EXPECT_EQ(form->font().pixelSize(), 11);

    // The 5-pixel top panel plus the 30-pixel toolbar end at 35. The 3-pixel bevel starts at 34,
    // overlapping the toolbar's last row, and ends at the strip's height of 37.
    EXPECT_EQ(form->Panel_ToolBar->geometry(), QRect(0, 0, 615, 37));
    EXPECT_EQ(form->Panel_TopToolBar->geometry(), QRect(0, 0, 615, 5));
    EXPECT_EQ(form->ToolBar1->geometry(), QRect(0, 5, 615, 30));
    EXPECT_EQ(form->Bevel_Panel->geometry(), QRect(0, 34, 615, 3));
    EXPECT_EQ(form->Template_Separator1->geometry().left(), 0);
    EXPECT_EQ(form->Template_Separator1->width(), 4);
    EXPECT_EQ(form->Panel_Separator_1->geometry(), QRect(4, 2, 1, 26));
    for (QWidget* white : {static_cast<QWidget*>(form->Panel_ToolBar), static_cast<QWidget*>(form->Panel_TopToolBar),
                           static_cast<QWidget*>(form->ToolBar1), static_cast<QWidget*>(form->Panel_Separator_1)})
        EXPECT_EQ(white->palette().color(QPalette::Window), QColor(Qt::white)) << white->objectName().toStdString();

    // The strip is drawn: white above, the bevel's line at its bottom.
    const QImage image = form->grab().toImage();
    // Row 2 lies in the white top panel, while row 35 lies inside the bevel (rows 34 to 36), so
    // that pixel must not be white.
    EXPECT_EQ(image.pixelColor(300, 2), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(300, 35), QColor(Qt::white));
}

TEST_F(GlobalForm7, EnterMovesTheFocusExactlyAsTabAndTheControlNeverGetsIt)
{
    // From each control, Tab and Enter (both Enter keys) reach the same next control.
    const std::vector<std::pair<QWidget*, QWidget*>> chain = {
        {form->edt, form->cbx},   {form->cbx, form->cbxEditavel}, {form->cbxEditavel, form->memo},
        {form->memo, form->grid}, {form->edtUltimo, form->edt}, // wraps, past the tool strip
    };
    QSignalSpy returnPressed(form->edt, &QLineEdit::returnPressed);
    QSignalSpy defaultClicked(form->padrao, &QPushButton::clicked);
    // Each pair is tried with Tab, Return, keypad Enter and Shift+Return. The grid has no pair of
    // its own because Enter inside it moves the column, which is tested separately.
    for (const auto& [from, to] : chain) {
        SCOPED_TRACE(from->metaObject()->className());
        if (from != form->memo) { // Tab types a tab in a memo
            focus(from);
            press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), to);
        }
        focus(from);
        press(Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), to);
        focus(from);
        press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(QApplication::focusWidget(), to);
        focus(from);
        // Unlike Shift+Tab, Shift+Return still moves forward.
        press(Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), to);
    }
    // These checks prove that the form swallowed every Enter. The line edit never emitted
    // returnPressed, the default button never clicked, the memo got no new line, and neither combo
    // changed.
    EXPECT_EQ(returnPressed.count(), 0);
    EXPECT_EQ(defaultClicked.count(), 0);
    EXPECT_EQ(form->memo->toPlainText(), QString());
    EXPECT_EQ(form->cbx->currentIndex(), 0);
    EXPECT_EQ(form->cbxEditavel->count(), 2);

    // Typed text stays; Enter in the memo after text still adds no line.
    focus(form->memo);
    QTest::keyClicks(form->memo, "pH 5,8");
    press(Qt::Key_Return);
    EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("pH 5,8"));
    EXPECT_EQ(QApplication::focusWidget(), form->grid);
    focus(form->cbxEditavel);
    form->cbxEditavel->setEditText(QString());
    QTest::keyClicks(form->cbxEditavel, "C");
    press(Qt::Key_Return);
    EXPECT_EQ(form->cbxEditavel->count(), 2); // no item added for the typed text
    EXPECT_EQ(form->cbxEditavel->currentText(), QStringLiteral("C"));

    // With no control focused, Enter goes to the first one.
    QApplication::focusWidget()->clearFocus();
    // After clearFocus the window has no focus widget, so the key is sent to the form itself.
    ASSERT_EQ(form->focusWidget(), nullptr);
    QTest::keyClick(form.get(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->edt);
}

TEST_F(GlobalForm7, EnterInAGridSelectsTheNextColumnWrappingAndReachesTheGrid)
{
    QSignalSpy activated(form->grid, &QTableWidget::activated);
    QSignalSpy defaultClicked(form->padrao, &QPushButton::clicked);
    focus(form->grid);
    form->grid->setCurrentCell(1, 0);
    // Starting at row 1, column 0 of a three-column grid, the presses give 1, 2, a wrap back to 0,
    // then 1. The row never changes.
    const std::vector<int> columns = {1, 2, 0, 1};
    for (int column : columns) {
        press(Qt::Key_Return);
        EXPECT_EQ(form->grid->currentRow(), 1);
        EXPECT_EQ(form->grid->currentColumn(), column);
        EXPECT_EQ(QApplication::focusWidget(), form->grid);
    }
    EXPECT_EQ(activated.count(), int(columns.size()));
    // The last press moved from column 0 to column 1, so a last signal carrying column 1 shows
    // that activation names the cell reached after the move.
    EXPECT_EQ(activated.last().at(0).toModelIndex().column(), 1);
    EXPECT_EQ(defaultClicked.count(), 0);

    // Hidden columns are passed over; moved columns go in the order shown.
    form->grid->setColumnHidden(2, true);
    press(Qt::Key_Return);
    EXPECT_EQ(form->grid->currentColumn(), 0);
    form->grid->setColumnHidden(2, false);
    // After the move the visual order is 2, 0, 1. From 0, Enter goes to 1, then wraps to the first
    // shown section, which is logical column 2.
    form->grid->horizontalHeader()->moveSection(2, 0); // shown: 2, 0, 1
    press(Qt::Key_Return);
    EXPECT_EQ(form->grid->currentColumn(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(form->grid->currentColumn(), 2);
}

TEST_F(GlobalForm7, TabEscapeAndOtherKeysKeepTheirMeaning)
{
    // Escape normally rejects a QDialog; this spy and the visibility check show the form ignores
    // it.
    QSignalSpy rejected(form.get(), &QDialog::rejected);
    focus(form->edt);
    press(Qt::Key_Escape);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->edt);

    QTest::keyClicks(form->edt, "lote 12");
    // This character is sent as text with no key code, to show that such input still reaches the
    // edit unchanged.
    QTest::sendKeyEvent(QTest::Click, form->edt, Qt::Key_unknown, QStringLiteral("ç"), Qt::NoModifier);
    EXPECT_EQ(form->edt->text(), QStringLiteral("lote 12ç"));
    // Backtab from the first control wraps to the last one.
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->edtUltimo);

    focus(form->cbx);
    press(Qt::Key_Down);
    EXPECT_EQ(form->cbx->currentIndex(), 1);
    focus(form->memo);
    QTest::keyClicks(form->memo, "a");
    press(Qt::Key_Tab);
    // In a memo, Tab inserts a tab character instead of moving the focus.
    EXPECT_EQ(form->memo->toPlainText(), QStringLiteral("a\t"));
}

// Flags

class FieldFlags : public ::testing::Test {
protected:
    void SetUp() override
    {
        // There are four string fields of size 20, and their definition order is the index order
        // the expected vectors use.
        for (const char* name : {"EMPRESA", "CODIGO", "NOME", "ATIVO"})
            cds.addFieldDef(QLatin1String(name), db::FieldType::String, 20);
        cds.createDataSet();
    }
    std::vector<unsigned> flags() const
    {
        std::vector<unsigned> result;
        for (int i = 0; i < cds.fieldCount(); ++i)
            result.push_back(cds.field(i).providerFlags);
        return result;
    }
    // This form is never shown; SetFlagField and SetFlagKey are only called as functions over the
    // data set.
    db::ClientDataSet cds{QStringLiteral("cds_Teste")};
    TCF_Global_Form7 form;
};

// Short names keep each expected flag vector on one line.
constexpr unsigned U = db::pfInUpdate, W = db::pfInWhere, K = db::pfInKey, H = db::pfHidden;

TEST_F(FieldFlags, SetFlagFieldSetsTheNamedFieldsAndStopsAtAnUnknownName)
{
    // The lower-case "nome" still matches NOME, and the flags given replace the field's earlier
    // ones, so U|W becomes H.
    form.SetFlagField(cds, {QStringLiteral("nome"), QStringLiteral("ATIVO")}, H);
    EXPECT_EQ(flags(), (std::vector<unsigned>{U | W, U | W, H, H}));

    // EMPRESA, named before the unknown name, keeps its new flags, while CODIGO, named after it,
    // stays at U|W. The call throws at the first unknown name without undoing the earlier ones.
    try {
        form.SetFlagField(cds, {QStringLiteral("EMPRESA"), QStringLiteral("INEXISTENTE"), QStringLiteral("CODIGO")},
                          U | K);
        FAIL() << "an unknown field name must fail";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Field 'INEXISTENTE' not found"))) << e.what();
    }
    EXPECT_EQ(flags(), (std::vector<unsigned>{U | K, U | W, H, H}));
}

TEST_F(FieldFlags, SetFlagKeyMarksTheKeysAndTakesInWhereFromTheOthers)
{
    struct Case {
        const char* name;
        QStringList keys;
        std::vector<unsigned> expected;
    };
    // Key fields gain in-key and keep in-where, while the others lose in-where. "codigo" matches
    // no field here, so every field loses in-where and none gains in-key. An empty list instead
    // leaves every field unchanged at U|W.
    const Case cases[] = {
        {"one key", {QStringLiteral("CODIGO")}, {U, U | W | K, U, U}},
        {"two keys", {QStringLiteral("EMPRESA"), QStringLiteral("CODIGO")}, {U | W | K, U | W | K, U, U}},
        {"letter case counts", {QStringLiteral("codigo")}, {U, U, U, U}},
        {"no keys", {}, {U | W, U | W, U | W, U | W}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < cds.fieldCount(); ++i)
            cds.field(i).providerFlags = U | W;
        form.SetFlagKey(cds, c.keys);
        EXPECT_EQ(flags(), c.expected);
    }
    // Flags other than in-where stay on the other fields.
    cds.field(3).providerFlags = U | W | H;
    form.SetFlagKey(cds, {QStringLiteral("CODIGO")});
    EXPECT_EQ(cds.field(3).providerFlags, U | H);
}

} // namespace
