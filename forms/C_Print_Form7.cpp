// The base of the report filter windows: its three command buttons and menu, the printer
// dialog, the guard that keeps a command from running twice at once, and Preview.
#include "C_Print_Form7.h"

#include "PreviewWindow.h"
#include "platform/report/print_job.h"
#include "platform/ui/application.h"
#include "platform/ui/modal.h"
#include "platform/ui/silent_abort.h"
#include "platform/ui/tool_bar.h"
#include "platform/ui/user_action.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

ui::SpeedButton* CommandButton(QWidget* parent, const char* name, const QString& caption, const QString& hint)
{
    auto* button = new ui::SpeedButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    font.setBold(true);
    button->setFont(font);
    button->setCaptionColor(QColor(0, 0, 128)); // navy
    return button;
}

} // namespace

TCF_Print_Form7::TCF_Print_Form7(QWidget* Owner) : TCF_Global_Form7(Owner)
{
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);

    B_Visualiza = CommandButton(ToolBar1, "B_Visualiza", QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"));
    B_Imprime =
        CommandButton(ToolBar1, "B_Imprime", QStringLiteral("&Imprime"), QStringLiteral("Imprimir o relatório"));
    B_Sair = CommandButton(ToolBar1, "B_Sair", QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"));
    ToolBar1->addItem(B_Visualiza, 65, 26);
    ToolBar1->addItem(B_Imprime, 65, 26);
    Template_Separator2 = ToolBar1->addSeparator(8, true);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    ToolBar1->addItem(B_Sair, 65, 26);

    // The handlers of the window definition, bound by name: a derived window's override of the
    // same name takes the place of the empty one here.
    B_Visualiza->setOnClick([this](QObject* Sender) { B_VisualizaClick(Sender); });
    B_Imprime->setOnClick([this](QObject* Sender) { B_ImprimeClick(Sender); });
    B_Sair->setOnClick([this](QObject* Sender) { B_SairClick(Sender); });

    // The command menu, on a right click anywhere on the window and with its shortcuts.
    Print_PopupMenu = new QMenu(this);
    Print_PopupMenu->setObjectName(QStringLiteral("Print_PopupMenu"));
    Visualiza1 = Print_PopupMenu->addAction(QStringLiteral("&Visualiza"));
    Visualiza1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    Imprime1 = Print_PopupMenu->addAction(QStringLiteral("&Imprime"));
    Imprime1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    N2 = Print_PopupMenu->addSeparator();
    Sair1 = Print_PopupMenu->addAction(QStringLiteral("&Sair"));
    Sair1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    addActions({Visualiza1, Imprime1, Sair1});
    ui::connectAction(Visualiza1, &QAction::triggered, this, [this](bool) { Visualiza1Click(Visualiza1); });
    ui::connectAction(Imprime1, &QAction::triggered, this, [this](bool) { Imprime1Click(Imprime1); });
    ui::connectAction(Sair1, &QAction::triggered, this, [this](bool) { Sair1Click(Sair1); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Print_PopupMenu->popup(mapToGlobal(pos)); });

    SetClientSize(481, 199);
}

TCF_Print_Form7::~TCF_Print_Form7() = default;

QPrintDialog* TCF_Print_Form7::PrintDialog1(const report::Report* Report)
{
    if (!FPrintDialog1) {
        FPrinter = std::make_unique<QPrinter>();
        if (Report)
            report::preparePrinter(*FPrinter, *Report);
        FPrintDialog1 = new QPrintDialog(FPrinter.get(), this);
        FPrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
        FPrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);
    } else if (Report && QPrinterInfo::availablePrinters().isEmpty()) {
        // The dialog is kept from run to run: the file proposed follows the report of this run,
        // in the folder the user chose last time when it still exists.
        const QFileInfo anterior(FPrinter->outputFileName());
        const QFileInfo proposto(report::proposedPdfFile(*Report));
        FPrinter->setOutputFileName(!anterior.fileName().isEmpty() && anterior.dir().exists()
                                        ? anterior.dir().filePath(proposto.fileName())
                                        : proposto.filePath());
    }
    return FPrintDialog1;
}

void TCF_Print_Form7::FormCreate(QObject*)
{
    ui::processMessages();
    EventoVisualizaFilho = B_Visualiza->onClick();
    EventoImprimeFilho = B_Imprime->onClick();
    B_Visualiza->setOnClick([this](QObject* Sender) { GuardedCommand(EventoVisualizaFilho, Sender); });
    B_Imprime->setOnClick([this](QObject* Sender) { GuardedCommand(EventoImprimeFilho, Sender); });
    FBotaoClicado = false;
}

void TCF_Print_Form7::GuardedCommand(const TClickHandler& Handler, QObject* Sender)
{
    // The focused control loses the focus first, so its exit handling completes what the user
    // typed before the command reads it.
    if (QWidget* active = focusWidget())
        active->clearFocus();
    if (FBotaoClicado)
        ui::abort();
    FBotaoClicado = true;
    QPointer<TCF_Print_Form7> self(this);
    auto clear = qScopeGuard([&] {
        if (self)
            FBotaoClicado = false;
    });
    const TClickHandler handler = Handler;
    if (handler)
        handler(Sender);
}

void TCF_Print_Form7::ToolButton6Click(QObject*) { close(); }

void TCF_Print_Form7::B_ConfiguraClick(QObject*) { ui::execModal(*PrintDialog1()); }

void TCF_Print_Form7::B_SairClick(QObject*) { close(); }

void TCF_Print_Form7::B_VisualizaClick(QObject*) { }

void TCF_Print_Form7::B_ImprimeClick(QObject*) { }

void TCF_Print_Form7::Preview(QObject*, report::Report* Report)
{
    // The preview belongs to the report window that asked for it.
    TPreviewWindow* window = CreatePreviewWindow(this);
    CF_Preview7 = window;
    auto release = qScopeGuard([window] {
        if (CF_Preview7 == window)
            CF_Preview7 = nullptr;
        ui::releaseWindow(window->Window());
    });
    window->Execute(Report);
}

void TCF_Print_Form7::Visualiza1Click(QObject*) { B_Visualiza->click(); }

void TCF_Print_Form7::Imprime1Click(QObject*) { B_Imprime->click(); }

void TCF_Print_Form7::Sair1Click(QObject*) { B_Sair->click(); }
