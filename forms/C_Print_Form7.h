#pragma once
// TCF_Print_Form7: the base of the report filter windows. Visualiza, Imprime and Sair on the
// tool bar; a guard that never runs a command twice at the same time (a running command lets
// events through, so a second click can arrive before it ends); a printer dialog; the command
// menu; and Preview, which shows a report in the preview window.
//
// A derived window supplies its commands by overriding B_VisualizaClick and B_ImprimeClick, or
// by binding another handler to a button in its constructor. Whichever handler is bound when
// the creation step runs (CreateForm) is the one the guard runs.

#include "C_Global_Form7.h"
#include "platform/ui/speed_button.h"

#include <memory>

class QAction;
class QMenu;
class QPrintDialog;
class QPrinter;
namespace report {
class Report;
}

class TCF_Print_Form7 : public TCF_Global_Form7 {
    Q_OBJECT
public:
    using TClickHandler = ui::SpeedButton::ClickHandler;

    explicit TCF_Print_Form7(QWidget* Owner = nullptr);
    ~TCF_Print_Form7() override;

    // The original runtime's printer dialog, page-range choice enabled; made on first use. A report given
    // then readies its printer for that report (the job's name, the PDF file proposed), as the
    // preview's printing does.
    QPrintDialog* PrintDialog1(const report::Report* Report = nullptr);
    ui::SpeedButton* B_Imprime;
    ui::SpeedButton* B_Visualiza;
    ui::SpeedButton* B_Sair;
    QWidget* Template_Separator2;
    QMenu* Print_PopupMenu;
    QAction* Imprime1;
    QAction* N2;
    QAction* Sair1;
    QAction* Visualiza1;

    virtual void ToolButton6Click(QObject* Sender);
    virtual void B_ConfiguraClick(QObject* Sender);
    virtual void B_SairClick(QObject* Sender);
    virtual void B_VisualizaClick(QObject* Sender);
    virtual void B_ImprimeClick(QObject* Sender);
    // Shows the report in a preview window owned by this window, and releases the preview window
    // when the user closes it, also when showing it failed.
    void Preview(QObject* Sender, report::Report* Report);
    virtual void Visualiza1Click(QObject* Sender);
    virtual void Imprime1Click(QObject* Sender);
    virtual void Sair1Click(QObject* Sender);

    // A guarded command is running.
    bool BotaoClicado() const { return FBotaoClicado; }

protected:
    // Installs the command guard.
    void FormCreate(QObject* Sender) override;

private:
    void GuardedCommand(const TClickHandler& Handler, QObject* Sender);

    bool FBotaoClicado = false;
    TClickHandler EventoVisualizaFilho;
    TClickHandler EventoImprimeFilho;
    std::unique_ptr<QPrinter> FPrinter;
    QPrintDialog* FPrintDialog1 = nullptr;
};
