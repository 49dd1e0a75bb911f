#pragma once
// TF_PesquisaGlobal7Report: the multi-select search dialog. The caller fills the parameter record
// (the statement to list and a few options) and calls Open; the dialog lists the rows with a
// mark column, lets the user narrow them by a condition typed against one column and by their
// active/inactive state, mark rows one by one or all at once, and returns the values of the
// first column after the mark of every marked row, or nothing when the user cancels. Without
// multiple selection it returns the current row's first column instead. One shared instance,
// F_PesquisaGlobal7Report (PesquisasGlobais.h).

#include "C_PesquisaGlobal7.h"
#include "PesquisaBase.h"

#include "platform/db/variant.h"

#include <QStringList>

#include <optional>

class QCheckBox;
class QTableView;

struct TParametrosPesquisa {
    QString Sql;
    db::Variant ResultField = db::Variant::fromInt32(1);
    db::Variant DefaultField = db::Variant::fromInt32(2);
    db::Variant DefaultOperator = db::Variant::fromInt32(3);
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

class TF_PesquisaGlobal7Report : public TPesquisaBase {
    Q_OBJECT
public:
    // Statements run on `conexao`; null: Global_Library->DBXConnection.
    explicit TF_PesquisaGlobal7Report(QWidget* Owner = nullptr, db::Connection* conexao = nullptr);
    ~TF_PesquisaGlobal7Report() override;

    TParametrosPesquisa parametrosPesquisa;
    int ResultField = 0;
    bool vAtualizandoCheck = false;

    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QTableView* cxGrid1 = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    QToolButton* b_SelecionarTodos = nullptr;
    QToolButton* b_DesmarcarTodos = nullptr;
    QToolButton* b_InverterSelecao = nullptr;

    // Shows the rows of parametrosPesquisa.Sql and returns the chosen values (a list, possibly
    // empty), or nothing when the user cancels or the rows cannot be opened. The parameters are
    // back at their defaults afterwards.
    std::optional<QStringList> Open();

    // Rebuilds the query text around the statement and opens cdsMain.
    void MontarConsulta();
    // Puts the parameter record back to its defaults.
    void LimparParametros();

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    bool FormCloseQuery(QObject* Sender);
    void B_LocalizaClick(QObject* Sender) override;
    void chkAtivosClick(QObject* Sender);
    void chkInativosClick(QObject* Sender);
    void cxGrid1DBTableView1DblClick(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);
    void DBGrid3D1DblClick(QObject* Sender);
    void DBGrid1DblClick(QObject* Sender);
    // A click on a column title: the rows in ascending order of that column, as the single-choice
    // dialog sorts. The order is made on the rows in memory, so the marks stay; the row that was
    // current stays current, and the order holds for the searches of this call.
    void cxGrid1DBTableView1TitleClick(int Column);

    void done(int r) override;

protected:
    void showEvent(QShowEvent* event) override;
    void Dispoe() override;
    // The space bar marks or unmarks the current row, whichever cell is current.
    bool TeclaGrade(QKeyEvent* event) override;
    void TituloClicado(int coluna) override { cxGrid1DBTableView1TitleClick(coluna); }

private:
    enum class Marcacao { Todos, Nenhum, Inverte };
    void Marca(Marcacao m);
    bool TemLinhas() const;
    // Marks kept over searches: remembered before the rows are fetched again, put back after.
    void GuardaMarcas();
    void RestauraMarcas();

    bool FAtivoVisivel = false;
    int FCampoAtivo = -1;   // field index of the active-state column in cdsMain, -1 for none
    int FCampoMarca = -1;   // field index of SEL, -1 for none
    bool FMultipla = false; // the mode of the call running now
    QStringList FMarcas;    // values of the rows marked in this call, in the order marked
};
