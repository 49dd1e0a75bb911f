#pragma once
// The data sets of the pH register window: each chain of query, provider, client data set and
// data source under the names the window and its printed form use, with the parameters typed as
// stored, the master-detail link, and the routines that open them for a run.

#include "platform/db/client_data_set.h"
#include "platform/db/query.h"

#include <QStringList>

#include <map>

#include <optional>

namespace ph_register {

// The filter values of a run, as the statements take them.
struct Filtros {
    int situacao = 2;             // rgSituacao's item index: 0 Conforme, 1 Não Conforme, 2 Todas
    short filtrarCamara = 0;      // 1 when chamber codes are under key 2
    short filtrarProcedencia = 0; // 1 when destination codes are under key 3
    short filtrarLote = 0;        // 1 when lot numbers are under key 4
};

class RMapaRegistroPHV6DataSets {
public:
    explicit RMapaRegistroPHV6DataSets(db::Connection* connection);
    RMapaRegistroPHV6DataSets(const RMapaRegistroPHV6DataSets&) = delete;
    RMapaRegistroPHV6DataSets& operator=(const RMapaRegistroPHV6DataSets&) = delete;

    db::Connection* connection() const { return m_connection; }

    // Production lines.
    db::Query Q_LinhaProducao;
    db::Provider dsp_LinhaProducao;
    db::ClientDataSet cds_LinhaProducao;
    db::DataSource ds_LinhaProducao;

    // Master: chamber openings.
    db::Query Q_Relatorio;
    db::Provider dsp_Relatorio;
    db::ClientDataSet cds_Relatorio;
    db::DataSource DS_Relatorio;

    // Detail: half carcasses of the run's chamber openings.
    db::Query Q_RelatorioItem;
    db::Provider dsp_RelatorioItem;
    db::ClientDataSet cds_RelatorioItem;
    db::DataSource DS_RelatorioItem;

    // Per chamber opening, refreshed while printing.
    db::Query Q_Lotes;
    db::Provider Dsp_Lotes;
    db::ClientDataSet cds_lotes;
    db::DataSource ds_lotes;

    db::Query Q_Total;
    db::Provider dsp_Total;
    db::ClientDataSet CDS_Total;
    db::DataSource DS_Total;

    db::Query Q_Legenda;
    db::Provider DSP_Legenda;
    db::ClientDataSet CDS_Legenda;
    db::DataSource DS_Legenda;

    // Whole run.
    db::Query Q_Anomalias; // read row by row

    db::Query qLegendaAnomalias;
    db::Provider dspLegendaAnomalias;
    db::ClientDataSet cdsLegendaAnomalias;
    db::DataSource dsLegendaAnomalias;

    db::Query Q_TotalGeral;
    db::Provider dsp_TotalGeral;
    db::ClientDataSet CDS_TotalGeral;
    db::DataSource dsTotalGeral;

    db::ClientDataSet CDS_LegendaGeral; // in memory, built while printing
    db::DataSource DS_LegendaGeral;

    // Opens the master for a line, a slaughter date (day count; none when the date edit is
    // empty, which matches no opening) and the filters. Returns whether it holds any row.
    bool abrirRelatorio(double idLinhaProducao, std::optional<double> dataAbate, const Filtros& f);

    // The detail for the master rows just read: links it to the master and opens it, holding
    // the items of the master's current chamber description at a time (its statement composed
    // with the chamber and chamber-opening ids of that description's master rows); moving the
    // master to another description fetches that one's. The master must hold a row.
    void carregarItens(const Filtros& f);

    // The per-opening data sets for the current master row.
    void abrirLotes(const Filtros& f);
    void abrirTotal(const Filtros& f);
    void abrirLegenda();
    // While on, the rows read for an opening are shown again from memory when it comes back: a
    // production that counts its pages first prints the same rows in both passes, and the keys
    // they read do not change within it. Off by default and after abrirRelatorio(); each
    // switch forgets what was read.
    void lembrarLidos(bool ligado);

    // The whole-run data sets: the grand totals over the openings under key 8, the reasons
    // under key 6, and the anomalies query (read row by row).
    void abrirTotalGeral(const Filtros& f);
    void abrirLegendaAnomalias();
    void abrirAnomalias(double idLinhaProducao, std::optional<double> dataAbate, const Filtros& f);

    // The company's DATA_EMISSAO_RELATORIO as a double: 0 without a row or with a null value.
    double dataEmissaoRelatorio(double codigoEmpresa);

    // Builds the general legend empty: fields descricao (88) and ph (39), sorted by descricao.
    void criarLegendaGeral();

    // Fields stored with the report pipelines (empty: the data set's own fields).
    static QStringList camposPipeline(int pipeline);

private:
    void setFiltros(db::Query& q, const Filtros& f, bool comCamara);
    // The master row's DESCRICAO_CAMARA (1-based row; empty when null).
    QString descricaoCamara(int recNo) const;
    // Sets Q_RelatorioItem for the master's current chamber description.
    void prepararItens(const Filtros& f);

    // Opening and chamber ids of the master's current row.
    using Chave = std::pair<double, double>;
    using Lidos = std::map<Chave, db::ClientDataSet::DataPacket>;
    // Opens cds for the current opening: from lidos when read before, else through q with the
    // opening's ids (and the filters, when given), keeping a copy of its rows.
    void abrirDaAbertura(db::ClientDataSet& cds, db::Query& q, Lidos& lidos, const Filtros* f);

    bool m_lembrarLidos = false;
    Lidos m_lotesLidos, m_totaisLidos, m_legendasLidos;

    db::Connection* m_connection;
};

} // namespace ph_register
