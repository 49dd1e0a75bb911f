#pragma once
// What the two search dialogs share: the window with its white tool strip (OK, Cancela,
// Localizar), the search bar (column, comparison, text, case option), the context menus that
// carry the keyboard commands, the data chain query -> provider -> client data set -> grid, and
// the search's condition line written between the two marker comments of the query text.

#include "forms/Dialogo7.h"
#include "platform/db/client_data_set.h"
#include "platform/db/query.h"
#include "platform/ui/speed_button.h"

#include <QAbstractTableModel>
#include <QRadioButton>
#include <QStringList>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
namespace ui {
class ToolBar;
}

namespace pesquisa {

inline constexpr char16_t MarcadorWhere[] = u"/* Clausula WHERE */";
inline constexpr char16_t MarcadorOrderBy[] = u"/* Clausula ORDER BY */";

// The comparison list, in order: "Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">",
// ">=", "<>".
QStringList Operadores();

// Text without the blanks and control characters at both ends.
QString Apara(const QString& texto);

// A column name as an SQL identifier: in double quotation marks, inner ones doubled.
QString AspasDuplas(const QString& nome);

// The comparison part of a condition line: the value always ends up as one string literal
// with its single quotation marks doubled (see the dialogs' Predicado).
QString Predicado(const QString& operador, const QString& valor);

enum class Caixa { Maiusculas, Minusculas, Identico };

// "WHERE <column expression> <Predicado>", the column and the value in the given case.
QString LinhaCondicao(Caixa caixa, const QString& coluna, const QString& operador, const QString& valor);

// The index of the last line that is the marker; when no line is exactly the marker, the last
// line that contains it; -1 when none does.
int UltimaLinhaMarcador(const QStringList& linhas, QStringView marcador);

// A grid's view of a client data set: the columns show chosen fields; a mark column shows a
// field holding 0/1 as a check box and writes it back (edit and post in memory). The colour
// function gives the text colour of a row that is not selected.
class ModeloGrade : public QAbstractTableModel {
public:
    explicit ModeloGrade(db::ClientDataSet& dados, QObject* parent = nullptr);
    ~ModeloGrade() override;

    // Grid column -> field index (-1 shows nothing); markColumn: the grid column shown as a check
    // box, -1 for none.
    void Vincula(std::vector<int> campos, int colunaMarca);
    const std::vector<int>& Campos() const { return FCampos; }
    void SetTitulo(int coluna, const QString& titulo);
    std::function<QColor(int linha)> CorTexto;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Writes the mark of one row (1-based record number) in the data set.
    void Marca(int recNo, int valor);

private:
    void Recarrega();

    db::ClientDataSet& FDados;
    int FOuvinte = 0;
    std::vector<int> FCampos;
    std::vector<QString> FTitulos;
    int FColunaMarca = -1;
    int FLinhas = 0;
};

} // namespace pesquisa

// The common window of TF_PesquisaGlobal7 and TF_PesquisaGlobal7Report.
class TPesquisaBase : public TDialogo7 {
    Q_OBJECT
public:
    ~TPesquisaBase() override;

    QFrame* Panel_ToolBar;
    QFrame* Panel_TopToolBar;
    ui::ToolBar* ToolBar2;
    QFrame* Bevel_Panel;
    ui::SpeedButton* B_OK;
    ui::SpeedButton* B_Cancela;
    QWidget* ToolButton2;
    QWidget* Panel2;
    ui::SpeedButton* B_Localiza;
    ui::SpeedButton* B_Tabela;
    QFrame* Panel1;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QLineEdit* Word_Search;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* N1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    db::Query query;
    db::Provider dspMain;
    db::ClientDataSet cdsMain;
    db::DataSource DataSource1;

    // The comparison part of a condition line: LIKE with the percent signs of "Contendo",
    // "Iniciado" and "Finalizado", else the operator text; the value, trimmed and with its single
    // quotation marks doubled, as one string literal; a blank at the end.
    QString Predicado(const QString& operador, const QString& valor) const
    {
        return pesquisa::Predicado(operador, valor);
    }

    // Handlers.
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void OK1Click(QObject* Sender);
    void Cancela1Click(QObject* Sender);
    void Pesquisar1Click(QObject* Sender);
    void Localizar1Click(QObject* Sender);
    void Word_SearchChange(QObject* Sender);
    bool Word_SearchKeyDown(QObject* Sender, int Key);
    void B_SairClick(QObject* Sender);
    void B_SairClick2(QObject* Sender);
    virtual void B_LocalizaClick(QObject* Sender) = 0;

    // The case option chosen now.
    pesquisa::Caixa CaixaEscolhida() const;

protected:
    // The window at the given client size, with a search bar of the given height; the grid is
    // the derived window's and goes in with SetGrade.
    TPesquisaBase(QWidget* Owner, db::Connection& conexao, int largura, int altura, int alturaBarra);

    void SetGrade(QTableView* grade, pesquisa::ModeloGrade* modelo);
    QTableView* Grade() const { return FGrade; }
    pesquisa::ModeloGrade* Modelo() const { return FModelo; }

    // Writes the condition line between the markers (the WHERE marker and any earlier condition
    // go) and, when given, one more line at the end; then reopens cdsMain under the hourglass,
    // restored also when the open fails.
    void AplicaCondicao(const QString* linhaFinal = nullptr);
    // Re-reads cdsMain; the grid follows and its first row becomes current.
    void Reabre();
    // After a search: with two or more rows the first row becomes current and the user action
    // ends quietly; with exactly one row the window closes with OK.
    void ConfirmaUnico();

    // After cdsMain opened for a call: keeps the search text and case option when the list has
    // the columns of the last call's, clears them otherwise.
    void LembraBuscaDaLista();

    // Lays the grid (and the derived window's other panels) out; called on every resize.
    virtual void Dispoe();
    // Fits the visible columns from `fixas` on to their titles and values (the first of them at
    // least `minimo` wide); with `repartir`, spreads what is left of the grid's width over them.
    // Runs again once the window is shown.
    void AjustaColunas(int fixas, bool repartir, int minimo = 0);

    // A key pressed in the grid, before the window's commands: true when taken.
    virtual bool TeclaGrade(QKeyEvent* event);

    // A click on a grid column's title (the titles are clickable and hot-tracked in both
    // dialogs); runs as a user action.
    virtual void TituloClicado(int coluna) = 0;
    // The field of cdsMain a grid column shows; -1 when it shows none.
    int CampoDaColuna(int coluna) const;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    db::Connection& FConexao;

private:
    bool PreviewKey(QWidget* alvo, QKeyEvent* event);
    void SincronizaLinha();

    QTableView* FGrade = nullptr;
    pesquisa::ModeloGrade* FModelo = nullptr;
    QStringList FCamposDaBusca; // the columns of the list the search text was typed for
    int FAlturaBarra;
    int FOuvinte = 0;
    std::function<void()> FAjuste;
};

// The connection the dialogs use: the given one, else Global_Library->DBXConnection (which must
// exist then).
db::Connection& ConexaoPesquisa(db::Connection* conexao);
