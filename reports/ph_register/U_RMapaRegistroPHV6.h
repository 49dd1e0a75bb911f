#pragma once
// TF_RMapaRegistroPHV6: the filter window of report R10, "R10 - Registro de pH em Meias
// Carcaças". The user picks a production line, a slaughter date, lists of destinations, lots
// and chambers, the conformity filter, the signature caption and two print options; Visualiza
// previews the register and Imprime prints it. A run writes the filter lists into the IN-list
// table, opens the chamber openings and their half carcasses, and produces ppRelatorio, whose
// print-time handlers (the pp... members below) fill in what only the run knows.

#include "RMapaRegistroPHV6DataSets.h"
#include "RMapaRegistroPHV6Layout.h"

#include "forms/C_Print_Form7.h"
#include "forms/Controles.h"

#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPrinter;
class QToolButton;
namespace report {
struct Document;
}

// The multi-select search as this window calls it: the statement to list, and back the first
// column after SEL of every row the user marked, or nothing when the user cancelled.
using TPesquisaMultipla = std::function<std::optional<QStringList>(const QString& Sql)>;
// Test hook: installs a function that answers the searches in place of the shared multi-select
// dialog F_PesquisaGlobal7Report (empty: the dialog answers); returns the previous one.
TPesquisaMultipla SetPesquisaMultipla(TPesquisaMultipla pesquisa);

class TF_RMapaRegistroPHV6 : public TCF_Print_Form7 {
    Q_OBJECT
public:
    // Statements run on `conexao`; null: Global_Library->DBXConnection.
    explicit TF_RMapaRegistroPHV6(QWidget* Owner = nullptr, db::Connection* conexao = nullptr);
    ~TF_RMapaRegistroPHV6() override;

    // Controls, top to bottom.
    QLabel* lblLinha;
    TDBLookupComboBox* DBLookupComboBoxLinha;
    QLabel* lblDataAbate;
    TcxDateEdit* cxDateEditDataAbate;
    QLabel* lblDestino;
    TMemo* edtDestinos;
    QToolButton* b_pesquisaDestino;
    QLabel* lblDestinos;
    QLabel* lblLote;
    TMemo* edtLote;
    QToolButton* btnLote;
    QLabel* txtLote;
    QLabel* lblCamara;
    TMemo* edtCamara;
    QToolButton* btnCamara;
    QLabel* txtCamara;
    TRadioGroup* rgSituacao;
    QLabel* lblAssinatura;
    TRadioGroup* rgAssinatura;
    QCheckBox* ckbImprimirAssinatura;
    QCheckBox* ckbImprimirData;

    // The data sets and the printed form.
    ph_register::RMapaRegistroPHV6DataSets Dados;
    TRMapaRegistroPHV6Layout Layout;
    report::Report& ppRelatorio;

    // State of the chosen line and of the last run, read while printing.
    bool ImprimiDataEmissao = false;
    short filtrarProcedencia = 0;
    short filtrarLote = 0;
    short filtrarCamara = 0;
    QString listaProcedenciaFiltro;
    QString listaLoteFiltro;
    QString listaCamaraFiltro;
    bool FSecondPass = false;

    // Where Imprime prints. Null: the printer the print dialog chooses. Set: that printer, with
    // no dialog (the command line prints to a PDF file this way).
    void SetImpressora(QPrinter* impressora) { FImpressora = impressora; }
    // Whether Imprime keeps the pages it prints (UltimoDocumento); off by default, so a long
    // register goes to the printer page by page without being held whole.
    void SetGuardarPaginas(bool guardar) { FGuardarPaginas = guardar; }
    // The pages of the last print when kept (SetGuardarPaginas), else null.
    std::shared_ptr<report::Document> UltimoDocumento() const { return FUltimoDocumento; }
    // The number of pages of the last print (0 before any, or when it failed).
    int UltimaContagemPaginas() const { return FUltimaContagemPaginas; }

    // Window handlers.
    void FormShow(QObject* Sender);
    void DBLookupComboBoxLinhaCloseUp(QObject* Sender);
    void b_pesquisaDestinoClick(QObject* Sender);
    void btnLoteClick(QObject* Sender);
    void btnCamaraClick(QObject* Sender);
    void edtDestinosExit(QObject* Sender);
    void edtLoteExit(QObject* Sender);
    void edtCamaraExit(QObject* Sender);
    bool edtDestinosKeyDown(QObject* Sender, int Key);
    bool edtLoteKeyDown(QObject* Sender, int Key);
    void B_VisualizaClick(QObject* Sender) override;

    void MontarFiltroCamara();
    void MontarFiltroLote();
    void MontarFiltroProcedencia();
    void CarregarItens();
    // The run's query steps, for Visualiza and Imprime and for every program that reads the
    // register without printing it: the IN-list keys of the run rewritten from the three lists
    // (key 8 emptied), the chamber openings of the chosen line and `dataAbate`, and their half
    // carcasses. False when no chamber opening matches.
    bool ConsultarRelatorio(std::optional<double> dataAbate);
    // Fills IN-list keys 5 (the run's destination codes, for the chamber legend) and 6 (its
    // reasons) from the anomalies query, as the chamber totals do while printing.
    void PreencherChavesLegenda();

    // Print-time handlers of ppRelatorio.
    void ppRelatorioBeforePrint();
    void ppRelatorioEndFirstPass();
    void ppHeaderBand1BeforePrint();
    void ppFooterBand1BeforePrint();
    void ppGroupHeaderBand1BeforePrint();
    void ppDetailBand5BeforePrint();
    void ppSummaryBand5BeforePrint();
    void ppSummaryBand2BeforePrint();
    void ppDBText13Print();
    void ppTitleBand5BeforePrint();
    void ppSummaryBand1BeforePrint();

    // The filter values of the last run, as the statements take them.
    ph_register::Filtros Filtros() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One row of the IN-list table written while printing.
    struct LinhaChave {
        int chave;
        QString caracter;
        double numero;
    };
    // Inserts the rows with one statement (INSERT ... CHAVE, CARACTER, NUMERO); a key-6 row that
    // fails is left out, any other failure ends the run.
    void InserirTextoQuantidade(const std::vector<LinhaChave>& linhas);
    void AtualizaLegenda(TMemo* memo, QLabel* legenda, const QString& vazio);
    void Pesquisa(TMemo* memo, int chave, bool numerico, const QString& sql);
    // The slaughter date of the field; without one, `aviso` is shown and the command ends.
    double DataAbateInformada(const QString& aviso);
    void MontarFiltro(TMemo* memo, int chave, bool numerico, short& flag, QString& lista);
    void ImprimirRelatorio();
    void BindHandlers();

    db::Connection& FConexao;
    QPrinter* FImpressora = nullptr;
    std::shared_ptr<report::Document> FUltimoDocumento;
    bool FGuardarPaginas = false;
    int FUltimaContagemPaginas = 0;
    // Work done once per run: keys 5 and 6, the lots of the opening whose header printed last,
    // the openings written under key 8, the summary's data sets (and how many openings key 8
    // held when they were read).
    bool FChavesLegendaPreenchidas = false;
    std::optional<double> FAberturaLotes;
    QSet<double> FAberturasChave8;
    bool FResumoAberto = false;
    qsizetype FResumoAberturas = 0;
};

// A memo line as a 32-bit integer, as the original runtime converts text: leading blanks allowed, then an
// optional sign and decimal digits only. Throws std::invalid_argument with the original runtime's
// conversion message otherwise.
int ConverteInteiro(const QString& linha);

// Whether a line counts as empty: nothing left after removing blanks and control characters
// from both ends.
bool LinhaVazia(const QString& linha);

// Splits a reason text into items at commas: blanks and control characters around an item are
// dropped; a double-quoted item runs to its closing quote ("" inside stands for one quote); two
// commas in a row give an empty item, and so does a comma at the very end.
QStringList SeparaItens(const QString& texto);
