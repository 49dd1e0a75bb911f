#pragma once
// TCF_Preview7: the library's print-preview window. Execute binds a report to the page viewer
// and shows the window modally, maximised; the report is produced for the screen the first
// time the page field takes the focus (as the window opens), once per showing. Page 1 is shown
// as soon as it is finished and the window keeps answering while the rest is produced; closing
// it stops production. A toolbar closes, prints, moves between pages, takes a page number and
// chooses the zoom; the status line follows the engine's progress, then the page in view; a
// pop-up menu carries the shortcuts (Ctrl+P, Ctrl+G, Ctrl+Z, Esc).
//
// Errors while producing or printing close the window and leave Execute to the caller, which
// releases the window.

#include "NumEdit.h"
#include "PreviewWindow.h"

#include "platform/report/page_viewer.h"

#include <QDialog>

#include <exception>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QFrame;
namespace ui {
class SpeedButton;
class ToolBar;
} // namespace ui

class TCF_Preview7 : public QDialog, public TPreviewWindow {
    Q_OBJECT
public:
    explicit TCF_Preview7(QWidget* Owner = nullptr);
    ~TCF_Preview7() override;

    QWidget* Window() override { return this; }
    // Binds the viewer to the report (its data sets open and its print-time logic bound) and
    // shows the window modally; returns when it closes. Errors of production and printing
    // reach the caller.
    void Execute(report::Report* Report) override;

    ui::ToolBar* ToolBar1;
    ui::SpeedButton* B_Sair;
    ui::SpeedButton* B_Imprime;
    QGroupBox* Panel2;
    ui::SpeedButton* SpeedButton3; // first page
    ui::SpeedButton* SpeedButton4; // prior page
    TNumEdit* NumEdit1;
    ui::SpeedButton* SpeedButton5; // next page
    ui::SpeedButton* SpeedButton6; // last page
    QGroupBox* Panel3;
    QComboBox* AdrockComboBox1;
    report::PageViewer* ppViewer1;
    QFrame* Panel1;
    QLabel* L_Status;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* IrParaPagina1;
    QAction* Zoom1;
    QAction* Sair1;

    // The report has been produced for the current showing.
    bool Executed() const { return FExecuted; }

    void B_SairClick(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton4Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void NumEdit1Enter(QObject* Sender);
    void NumEdit1Exit(QObject* Sender);
    bool NumEdit1KeyDown(QObject* Sender, QKeyEvent* Key);
    void AdrockComboBox1Change(QObject* Sender);
    void ppViewer1PageChange(QObject* Sender);
    void ppViewer1StatusChange(QObject* Sender);

    // The geometry the window has when not maximised, on a screen of this available area:
    // centred and smaller than it, so its frame fits on the screen.
    static QRect GeometriaNormal(const QRect& tela);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Goes to the page typed in the page field.
    void IrParaPaginaDigitada();
    // Runs a step that may fail with the report's errors: on failure the window closes and
    // Execute hands the error to its caller.
    void RunReportStep(const std::function<void()>& step);

    bool FExecuted = false;
    std::exception_ptr FErro;
};
