// TCF_Preview7: the preview window's tool bar, page and zoom groups and pop-up menu, its
// geometry, producing the report when the page field first takes the focus, and the handlers
// that move the viewer between pages, zoom and print.
#include "U_Preview7.h"

#include "platform/ui/modal.h"
#include "platform/ui/speed_button.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/user_action.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>
#include <stdexcept>

namespace {

// Navy is the colour of both the captions of captioned buttons and the titles of the groups, so
// the tool bar reads in one colour.
const QColor kNavy(0, 0, 128);

// Each button takes its icon from the parent's style, also when it has a caption; an empty caption
// makes it icon-only (the page buttons), while a caption gets bold navy text (Sair, Imprime).
ui::SpeedButton* Botao(QWidget* parent, const char* name, const QString& caption, const QString& hint,
                       QStyle::StandardPixmap glyph)
{
    auto* b = new ui::SpeedButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(glyph));
    if (caption.isEmpty()) {
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    } else {
        QFont font = b->font();
        font.setBold(true);
        b->setFont(font);
        b->setCaptionColor(kNavy);
    }
    return b;
}

// The group's title colour comes from its WindowText palette entry; the horizontal layout made
// here is the one callers reach through g->layout() to add the group's controls.
QGroupBox* Grupo(QWidget* parent, const char* name, const QString& title)
{
    auto* g = new QGroupBox(title, parent);
    g->setObjectName(QLatin1String(name));
    QPalette pal = g->palette();
    pal.setColor(QPalette::WindowText, kNavy);
    g->setPalette(pal);
    auto* layout = new QHBoxLayout(g);
    layout->setContentsMargins(4, 0, 4, 2);
    layout->setSpacing(1);
    return g;
}

// One entry of the zoom list: the text shown, the viewer setting it selects, and the percentage,
// which is read only when the setting is Percentage (0 otherwise).
struct ZoomItem {
    const char16_t* text;
    report::ZoomSetting setting;
    int percent;
};

// The order here is the order of the zoom list, and showEvent selects index 0, the page width, on
// every opening. The change handler finds the entry by its text, so the text is the key: "Tamanho
// Normal" and "100%" both give 100 percent.
const ZoomItem kZoom[] = {
    {u"Largura da Página", report::ZoomSetting::PageWidth, 0},
    {u"Página Inteira", report::ZoomSetting::WholePage, 0},
    {u"Tamanho Normal", report::ZoomSetting::Percentage, 100},
    {u"10%", report::ZoomSetting::Percentage, 10},
    {u"25%", report::ZoomSetting::Percentage, 25},
    {u"50%", report::ZoomSetting::Percentage, 50},
    {u"75%", report::ZoomSetting::Percentage, 75},
    {u"100%", report::ZoomSetting::Percentage, 100},
    {u"150%", report::ZoomSetting::Percentage, 150},
};

} // namespace

// Example: an available area of 1920x1040 at the origin gives 1536x832, centred with its top-left
// corner at (192, 104). The centre comes from the area passed in, so a second screen's offset is
// kept.
QRect TCF_Preview7::GeometriaNormal(const QRect& tela)
{
    // Four fifths of the screen each way: room around it for the frame and the title bar.
    QRect r(QPoint(0, 0), QSize(tela.width() * 4 / 5, tela.height() * 4 / 5));
    r.moveCenter(tela.center());
    return r;
}

TCF_Preview7::TCF_Preview7(QWidget* Owner) : QDialog(Owner)
{
    setObjectName(QStringLiteral("CF_Preview7"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Tool bar: Sair, Imprime, a divider, the page group and the zoom group.
    ToolBar1 = new ui::ToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // The tool bar is fixed at 55 pixels, which leaves room for its items at their height of 50.
    ToolBar1->setFixedHeight(55);
    B_Sair = Botao(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                   QStyle::SP_DialogCloseButton);
    B_Imprime = Botao(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"),
                      QStyle::SP_FileDialogDetailedView);
    ToolBar1->addItem(B_Sair, 60, 50);
    ToolBar1->addItem(B_Imprime, 60, 50);
    ToolBar1->addSeparator(8, true);

    Panel2 = Grupo(ToolBar1, "Panel2", QStringLiteral("Paginação"));
    SpeedButton3 = Botao(Panel2, "SpeedButton3", {}, QStringLiteral("Primeira página"), QStyle::SP_MediaSkipBackward);
    SpeedButton4 = Botao(Panel2, "SpeedButton4", {}, QStringLiteral("Página anterior"), QStyle::SP_MediaSeekBackward);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetAlignment(Qt::AlignHCenter);
    NumEdit1->SetDecimals(0);
    NumEdit1->SetShowSeparator(true);
    // With no decimals the field's filter refuses the decimal separator, so only whole page
    // numbers can be typed; 1 is shown until the viewer reports a page.
    NumEdit1->SetValue(1);
    QFont campo = NumEdit1->font();
    campo.setBold(true);
    campo.setPixelSize(13);
    NumEdit1->setFont(campo);
    SpeedButton5 = Botao(Panel2, "SpeedButton5", {}, QStringLiteral("Próxima página"), QStyle::SP_MediaSeekForward);
    SpeedButton6 = Botao(Panel2, "SpeedButton6", {}, QStringLiteral("Última página"), QStyle::SP_MediaSkipForward);
    // The order of addWidget is the order on screen: first, previous, the page field, next, last.
    // The field is slightly lower than the square buttons.
    for (QWidget* w :
         std::initializer_list<QWidget*>{SpeedButton3, SpeedButton4, NumEdit1, SpeedButton5, SpeedButton6}) {
        if (w == NumEdit1)
            w->setFixedSize(64, 24);
        else
            w->setFixedSize(26, 26);
        Panel2->layout()->addWidget(w);
    }
    ToolBar1->addItem(Panel2, 190, 50);

    Panel3 = Grupo(ToolBar1, "Panel3", QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    // Esc on the open list closes the list only, not the window (the menu's Esc would take it).
    AdrockComboBox1->view()->installEventFilter(this);
    for (const ZoomItem& z : kZoom)
        AdrockComboBox1->addItem(QString::fromUtf16(z.text));
    Panel3->layout()->addWidget(AdrockComboBox1);
    ToolBar1->addItem(Panel3, 160, 50);
    layout->addWidget(ToolBar1);

    ppViewer1 = new report::PageViewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    // The viewer alone has stretch 1, so it takes all the height between the 55-pixel tool bar and
    // the 15-pixel status strip.
    layout->addWidget(ppViewer1, 1);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(15);
    auto* status = new QHBoxLayout(Panel1);
    status->setContentsMargins(4, 0, 4, 0);
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    QFont negrito = L_Status->font();
    negrito.setBold(true);
    L_Status->setFont(negrito);
    status->addWidget(L_Status);
    layout->addWidget(Panel1);

    // The page field is the first control that takes the focus.
    setTabOrder(NumEdit1, AdrockComboBox1);
    setTabOrder(AdrockComboBox1, ppViewer1);

    // The pop-up menu of the whole window; its shortcuts work anywhere in it.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = PopupMenu1->addAction(QStringLiteral("Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PopupMenu1->addSeparator();
    IrParaPagina1 = PopupMenu1->addAction(QStringLiteral("Ir para página ..."));
    IrParaPagina1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = PopupMenu1->addAction(QStringLiteral("Zoom"));
    // Ctrl+Z reaches this shortcut even while the page field has the focus, because TNumEdit turns
    // down the undo shortcut override and lets the window take it.
    Zoom1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    PopupMenu1->addSeparator();
    Sair1 = PopupMenu1->addAction(QStringLiteral("Sair"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Adding the actions to the window is what makes their shortcuts work while the menu is
    // closed. Esc takes the same path as the Sair button.
    addActions({Imprime1, IrParaPagina1, Zoom1, Sair1});
    ui::connectAction(Imprime1, &QAction::triggered, this, [this](bool) { B_Imprime->click(); });
    ui::connectAction(IrParaPagina1, &QAction::triggered, this,
                      [this](bool) { NumEdit1->setFocus(Qt::ShortcutFocusReason); });
    ui::connectAction(Zoom1, &QAction::triggered, this,
                      [this](bool) { AdrockComboBox1->setFocus(Qt::ShortcutFocusReason); });
    ui::connectAction(Sair1, &QAction::triggered, this, [this](bool) { B_Sair->click(); });
    // The window and the viewer each map the click point from their own coordinates, so the menu
    // opens under the mouse in either.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(mapToGlobal(pos)); });
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(ppViewer1->mapToGlobal(pos)); });

    // Handlers.
    B_Sair->setOnClick([this](QObject* Sender) { B_SairClick(Sender); });
    B_Imprime->setOnClick([this](QObject* Sender) { B_ImprimeClick(Sender); });
    SpeedButton3->setOnClick([this](QObject* Sender) { SpeedButton3Click(Sender); });
    SpeedButton4->setOnClick([this](QObject* Sender) { SpeedButton4Click(Sender); });
    SpeedButton5->setOnClick([this](QObject* Sender) { SpeedButton5Click(Sender); });
    SpeedButton6->setOnClick([this](QObject* Sender) { SpeedButton6Click(Sender); });
    NumEdit1->OnEnter = [this](QObject* Sender) { NumEdit1Enter(Sender); };
    NumEdit1->OnExit = [this](QObject* Sender) { NumEdit1Exit(Sender); };
    NumEdit1->OnKeyDown = [this](QObject* Sender, QKeyEvent* Key) { return NumEdit1KeyDown(Sender, Key); };
    // showEvent resets this combo with its signals blocked, so the reset to page width neither
    // changes the zoom nor moves the focus.
    ui::connectAction(AdrockComboBox1, qOverload<int>(&QComboBox::currentIndexChanged), this,
                      [this](int) { AdrockComboBox1Change(AdrockComboBox1); });
    connect(ppViewer1, &report::PageViewer::pageChanged, this, [this](int) { ppViewer1PageChange(ppViewer1); });
    connect(ppViewer1, &report::PageViewer::statusChanged, this,
            [this](const QString&) { ppViewer1StatusChange(ppViewer1); });
}

TCF_Preview7::~TCF_Preview7()
{
    // The page field's handlers reach the viewer, which goes first among the children.
    NumEdit1->OnEnter = nullptr;
    NumEdit1->OnExit = nullptr;
    NumEdit1->OnKeyDown = nullptr;
}

void TCF_Preview7::Execute(report::Report* Report)
{
    ppViewer1->setReport(Report);
    // Cleared before the modal run, so an error left from an earlier run is not thrown again.
    FErro = nullptr;
    // Maximised, over a normal geometry of its own: centred on the screen and smaller than it, so
    // the window restored from maximised keeps its title bar on the screen and can be moved.
    if (QScreen* tela = screen())
        setGeometry(GeometriaNormal(tela->availableGeometry()));
    setWindowState(windowState() | Qt::WindowMaximized);
    ui::execModal(*this);
    // An error caught by RunReportStep while the window was open is thrown here, after the window
    // has closed; std::exchange leaves FErro empty.
    if (FErro)
        std::rethrow_exception(std::exchange(FErro, nullptr));
}

void TCF_Preview7::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as the system restoring the window, keeps the produced report and
    // the chosen zoom; only the show started by Execute resets them.
    if (event->spontaneous())
        return;
    // With FExecuted false, the next entry into the page field produces the report once more.
    FExecuted = false;
    {
        const QSignalBlocker bloqueio(AdrockComboBox1);
        AdrockComboBox1->setCurrentIndex(0);
    }
    // The page field takes the focus once the window is up; that produces the report. The
    // window may not become active (no window manager): then it is produced all the same.
    QTimer::singleShot(0, this, [this] {
        // Nothing to do if the focus has already arrived and produced the report, or if the window
        // closed before the timer ran.
        if (FExecuted || !isVisible())
            return;
        activateWindow();
        // Taking the focus normally runs NumEdit1Enter through the field's OnEnter, which sets
        // FExecuted; if the focus did not arrive, the check below produces the report directly.
        NumEdit1->setFocus(Qt::OtherFocusReason);
        if (!FExecuted)
            ui::runUserAction(this, [this] { NumEdit1Enter(NumEdit1); });
    });
}

// The filter stops only Esc on the zoom list's pop-up view; every other event and object goes on
// to QDialog's filter.
bool TCF_Preview7::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride && watched == AdrockComboBox1->view() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        event->accept(); // the key goes to the list, which closes
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Producing and printing run through here, so their errors are never thrown out of an event
// handler. Only the first error is kept, and the close is queued, so the window closes after the
// current event has finished.
void TCF_Preview7::RunReportStep(const std::function<void()>& step)
{
    try {
        step();
    } catch (...) {
        // The window closes once this event is handled; Execute hands the error on.
        if (!FErro)
            FErro = std::current_exception();
        QMetaObject::invokeMethod(
            this, [this] { close(); }, Qt::QueuedConnection);
    }
}

void TCF_Preview7::B_SairClick(QObject*) { close(); }

void TCF_Preview7::B_ImprimeClick(QObject*)
{
    RunReportStep([this] { ppViewer1->print(); });
}

void TCF_Preview7::SpeedButton3Click(QObject*) { ppViewer1->firstPage(); }
void TCF_Preview7::SpeedButton4Click(QObject*) { ppViewer1->priorPage(); }
void TCF_Preview7::SpeedButton5Click(QObject*) { ppViewer1->nextPage(); }
void TCF_Preview7::SpeedButton6Click(QObject*) { ppViewer1->lastPage(); }

// This runs on every entry into the page field, but it produces the report once per show.
// FExecuted is set before the step, so a focus change during production does not start a second
// one; after an error it never retries.
void TCF_Preview7::NumEdit1Enter(QObject*)
{
    if (FExecuted || FErro)
        return;
    FExecuted = true;
    RunReportStep([this] { ppViewer1->produce(); });
}

void TCF_Preview7::NumEdit1Exit(QObject*) { IrParaPaginaDigitada(); }

// Reached on leaving the page field and on Enter in it. A fractional value, possible through
// pasted text, throws with the text as typed. With no pages there is nothing to move to.
void TCF_Preview7::IrParaPaginaDigitada()
{
    const double valor = NumEdit1->Value();
    if (valor != std::trunc(valor))
        throw std::invalid_argument(
            QStringLiteral("'%1' não é um valor inteiro válido").arg(NumEdit1->text()).toStdString());
    if (ppViewer1->pageCount() == 0)
        return;
    // The clamp keeps the conversion to int defined for huge typed numbers, for example 1e12
    // becomes 1e9.
    ppViewer1->gotoPage(static_cast<int>(std::clamp(valor, -1e9, 1e9)));
    // a page beyond the last (or before the first) shows the page the viewer stopped at
    NumEdit1->SetValue(ppViewer1->absolutePageNo());
}

// Enter goes to the typed page and is kept from the field; every other key also scrolls the
// viewer.
bool TCF_Preview7::NumEdit1KeyDown(QObject*, QKeyEvent* Key)
{
    if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
        IrParaPaginaDigitada();
        return true;
    }
    // The key also reaches the field.
    ppViewer1->scrollKey(Key->key(), Key->modifiers());
    return false;
}

// A text that matches no entry leaves the zoom as it was. The focus goes back to the page field in
// either case, and FExecuted keeps that entry from producing the report again.
void TCF_Preview7::AdrockComboBox1Change(QObject*)
{
    const QString item = AdrockComboBox1->currentText();
    for (const ZoomItem& z : kZoom) {
        if (item == QString::fromUtf16(z.text)) {
            if (z.setting == report::ZoomSetting::Percentage)
                ppViewer1->setZoomPercentage(z.percent);
            else
                ppViewer1->setZoomSetting(z.setting);
            break;
        }
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// Keeps the page field showing the viewer's current page; SetValue selects the whole text if the
// field has the focus.
void TCF_Preview7::ppViewer1PageChange(QObject*) { NumEdit1->SetValue(ppViewer1->absolutePageNo()); }

// The signal's text is ignored; the label reads the viewer's status text itself.
void TCF_Preview7::ppViewer1StatusChange(QObject*) { L_Status->setText(ppViewer1->statusText()); }
