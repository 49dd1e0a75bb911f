// The pH register's data sets: building each query, provider, client data set and data source
// chain with typed parameters and the master-detail link, and opening them for a run.
#include "RMapaRegistroPHV6DataSets.h"

#include "RMapaRegistroPHV6Sql.h"

#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"

namespace ph_register {

namespace {

using db::FieldType;

// Declares a parameter's type as the stored query does, before any value is set.
void tipo(db::Query& q, const char* name, FieldType t) { q.paramByName(QString::fromLatin1(name)).setDataType(t); }

} // namespace

// Each query, its provider, its client data set and its data source are built in that order, named
// after their roles, and all queries share the one connection. Q_Anomalias is a bare query without
// provider or client data set; CDS_LegendaGeral has no query and is filled in memory.
RMapaRegistroPHV6DataSets::RMapaRegistroPHV6DataSets(db::Connection* c)
    : Q_LinhaProducao(c, QStringLiteral("Q_LinhaProducao")),
      dsp_LinhaProducao(&Q_LinhaProducao, QStringLiteral("dsp_LinhaProducao")),
      cds_LinhaProducao(QStringLiteral("cds_LinhaProducao")),
      ds_LinhaProducao(&cds_LinhaProducao, QStringLiteral("ds_LinhaProducao")),
      Q_Relatorio(c, QStringLiteral("Q_Relatorio")),
      dsp_Relatorio(&Q_Relatorio, QStringLiteral("dsp_Relatorio")),
      cds_Relatorio(QStringLiteral("cds_Relatorio")),
      DS_Relatorio(&cds_Relatorio, QStringLiteral("DS_Relatorio")),
      Q_RelatorioItem(c, QStringLiteral("Q_RelatorioItem")),
      dsp_RelatorioItem(&Q_RelatorioItem, QStringLiteral("dsp_RelatorioItem")),
      cds_RelatorioItem(QStringLiteral("cds_RelatorioItem")),
      DS_RelatorioItem(&cds_RelatorioItem, QStringLiteral("DS_RelatorioItem")),
      Q_Lotes(c, QStringLiteral("Q_Lotes")),
      Dsp_Lotes(&Q_Lotes, QStringLiteral("Dsp_Lotes")),
      cds_lotes(QStringLiteral("cds_lotes")),
      ds_lotes(&cds_lotes, QStringLiteral("ds_lotes")),
      Q_Total(c, QStringLiteral("Q_Total")),
      dsp_Total(&Q_Total, QStringLiteral("dsp_Total")),
      CDS_Total(QStringLiteral("CDS_Total")),
      DS_Total(&CDS_Total, QStringLiteral("DS_Total")),
      Q_Legenda(c, QStringLiteral("Q_Legenda")),
      DSP_Legenda(&Q_Legenda, QStringLiteral("DSP_Legenda")),
      CDS_Legenda(QStringLiteral("CDS_Legenda")),
      DS_Legenda(&CDS_Legenda, QStringLiteral("DS_Legenda")),
      Q_Anomalias(c, QStringLiteral("Q_Anomalias")),
      qLegendaAnomalias(c, QStringLiteral("qLegendaAnomalias")),
      dspLegendaAnomalias(&qLegendaAnomalias, QStringLiteral("dspLegendaAnomalias")),
      cdsLegendaAnomalias(QStringLiteral("cdsLegendaAnomalias")),
      dsLegendaAnomalias(&cdsLegendaAnomalias, QStringLiteral("dsLegendaAnomalias")),
      Q_TotalGeral(c, QStringLiteral("Q_TotalGeral")),
      dsp_TotalGeral(&Q_TotalGeral, QStringLiteral("dsp_TotalGeral")),
      CDS_TotalGeral(QStringLiteral("CDS_TotalGeral")),
      dsTotalGeral(&CDS_TotalGeral, QStringLiteral("dsTotalGeral")),
      CDS_LegendaGeral(QStringLiteral("CDS_LegendaGeral")),
      DS_LegendaGeral(&CDS_LegendaGeral, QStringLiteral("DS_LegendaGeral")),
      m_connection(c)
{
    // Statements are set before parameters are typed, because the types are declared on parameters
    // found by name in the statement.
    Q_LinhaProducao.setSql(sql::linhaProducao());
    cds_LinhaProducao.setProvider(&dsp_LinhaProducao);

    Q_Relatorio.setSql(sql::relatorio());
    tipo(Q_Relatorio, "SITUACAO", FieldType::Int32);
    tipo(Q_Relatorio, "ID_LINHA_PRODUCAO", FieldType::Double);
    tipo(Q_Relatorio, "DATA_ABATE", FieldType::DateTime);
    tipo(Q_Relatorio, "FILTRARCAMARA", FieldType::Int32);
    tipo(Q_Relatorio, "FILTRARPROCEDENCIA", FieldType::Int32);
    tipo(Q_Relatorio, "FILTRARLOTE", FieldType::Int32);
    cds_Relatorio.setProvider(&dsp_Relatorio);

    // No parameter types are declared for this statement: prepararItens replaces its text for each
    // chamber description before its filters are set.
    Q_RelatorioItem.setSql(sql::relatorioItem());
    cds_RelatorioItem.setProvider(&dsp_RelatorioItem);

    Q_Lotes.setSql(sql::lotes());
    tipo(Q_Lotes, "ID_HISTORICO_ABERTURA_CAMARA", FieldType::Double);
    tipo(Q_Lotes, "ID_CAMARA", FieldType::Double);
    cds_lotes.setProvider(&Dsp_Lotes);

    Q_Total.setSql(sql::total());
    tipo(Q_Total, "Id_Historico_Abertura_Camara", FieldType::Double);
    tipo(Q_Total, "id_camara", FieldType::Double);
    CDS_Total.setProvider(&dsp_Total);

    Q_Legenda.setSql(sql::legenda());
    tipo(Q_Legenda, "ID_CAMARA", FieldType::Double);
    tipo(Q_Legenda, "ID_HISTORICO_ABERTURA_CAMARA", FieldType::Double);
    CDS_Legenda.setProvider(&DSP_Legenda);

    Q_Anomalias.setSql(sql::anomalias());
    tipo(Q_Anomalias, "ID_LINHA_PRODUCAO", FieldType::Double);
    tipo(Q_Anomalias, "DATA_ABATE", FieldType::DateTime);

    qLegendaAnomalias.setSql(sql::legendaAnomalias());
    cdsLegendaAnomalias.setProvider(&dspLegendaAnomalias);

    Q_TotalGeral.setSql(sql::totalGeral());
    CDS_TotalGeral.setProvider(&dsp_TotalGeral);

    // The three filter parameters are typed Int32 on every statement that receives them through
    // setFiltros, repeating the declarations already made for Q_Relatorio.
    for (db::Query* q : {&Q_Relatorio, &Q_Lotes, &Q_Total, &Q_Anomalias, &Q_TotalGeral}) {
        for (const char* p : {"SITUACAO", "FILTRARPROCEDENCIA", "FILTRARLOTE"})
            tipo(*q, p, FieldType::Int32);
    }
    // FILTRARCAMARA is declared only where setFiltros is called with comCamara true: on
    // Q_Relatorio above and on Q_Anomalias here.
    tipo(Q_Anomalias, "FILTRARCAMARA", FieldType::Int32);
}

// Only Q_Relatorio and Q_Anomalias are called with comCamara true; every other statement has no
// FILTRARCAMARA parameter to set.
void RMapaRegistroPHV6DataSets::setFiltros(db::Query& q, const Filtros& f, bool comCamara)
{
    q.paramByName(QStringLiteral("SITUACAO")).setAsInteger(f.situacao);
    q.paramByName(QStringLiteral("FILTRARPROCEDENCIA")).setAsInteger(f.filtrarProcedencia);
    q.paramByName(QStringLiteral("FILTRARLOTE")).setAsInteger(f.filtrarLote);
    if (comCamara)
        q.paramByName(QStringLiteral("FILTRARCAMARA")).setAsInteger(f.filtrarCamara);
}

namespace {
// A missing slaughter date clears the parameter instead of setting a value.
void setData(db::Query& q, std::optional<double> data)
{
    db::Param& p = q.paramByName(QStringLiteral("DATA_ABATE"));
    if (data)
        p.setAsDate(*data);
    else
        p.clear();
}
} // namespace

// Turning remembering off empties all three caches, so no lot, total or legend data from a
// previous run is reused. Returns whether any chamber opening matched.
bool RMapaRegistroPHV6DataSets::abrirRelatorio(double idLinhaProducao, std::optional<double> dataAbate,
                                               const Filtros& f)
{
    lembrarLidos(false);
    cds_Relatorio.close();
    Q_Relatorio.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(idLinhaProducao);
    setData(Q_Relatorio, dataAbate);
    setFiltros(Q_Relatorio, f, true);
    cds_Relatorio.open();
    return !cds_Relatorio.isEmpty();
}

// Precondition: the master must hold at least one opening, otherwise a Usage error is thrown. The
// master is moved to its first row before the link is set, so the first group is built from the
// first description.
void RMapaRegistroPHV6DataSets::carregarItens(const Filtros& f)
{
    if (cds_Relatorio.isEmpty())
        throw db::DatabaseError(QStringLiteral("cds_RelatorioItem: no chamber opening to load"),
                                db::DatabaseError::Kind::Usage);
    cds_Relatorio.first();

    cds_RelatorioItem.close();
    cds_RelatorioItem.setMasterSource(&DS_Relatorio);
    cds_RelatorioItem.setMasterFields(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA"));
    // The index orders each opening's items by opening, chamber, sequential number and side.
    cds_RelatorioItem.setIndexFieldNames(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA;SEQUENCIAL;BANDA"));

    // The items are held one chamber description at a time: the statement counts each status
    // over every opening with the same description (TOTAL_CABECAS), and the master, sorted by
    // that description, computes it alike, so the openings of one description give the same
    // rows as the whole run's openings would.
    cds_RelatorioItem.setFetchPerMaster([this] { return descricaoCamara(cds_Relatorio.recNo()); },
                                        [this, f] { prepararItens(f); });
    // Opening the detail with the per-master fetch in place is what prepares and reads the first
    // group.
    cds_RelatorioItem.open();
}

// recNo is 1-based, as in the scan in prepararItens. An empty or null description gives an empty
// string, so such openings all fall into one group.
QString RMapaRegistroPHV6DataSets::descricaoCamara(int recNo) const
{
    const db::Variant v = cds_Relatorio.valueAt(recNo, cds_Relatorio.fieldIndex(QStringLiteral("DESCRICAO_CAMARA")));
    return v.isEmptyOrNull() ? QString() : v.toText();
}

void RMapaRegistroPHV6DataSets::prepararItens(const Filtros& f)
{
    // The ids of the master rows of the current description, in row order, repeats kept; read
    // without moving the master. Plain text form of the ids: a dot keeps the SQL value list
    // valid whatever the locale.
    db::FormatSettings sqlText;
    sqlText.decimalSeparator = u'.';
    // Field indices are looked up once, outside the scan over the master rows.
    const int camara = cds_Relatorio.fieldIndex(QStringLiteral("id_camara"));
    const int abertura = cds_Relatorio.fieldIndex(QStringLiteral("id_historico_abertura_camara"));
    const QString grupo = descricaoCamara(cds_Relatorio.recNo());
    QStringList camaras, aberturas;
    // Every master row is checked, and those with the current row's description are gathered. Each
    // group therefore costs one pass over the whole master.
    for (int r = 1; r <= cds_Relatorio.recordCount(); ++r) {
        if (descricaoCamara(r) != grupo)
            continue;
        camaras << cds_Relatorio.valueAt(r, camara).toText(sqlText);
        aberturas << cds_Relatorio.valueAt(r, abertura).toText(sqlText);
    }
    // Composed from the stored text every time, so a group never sees another's lists.
    Q_RelatorioItem.setSqlText(
        sql::composeDetail(sql::relatorioItem().join(u'\n'), aberturas.join(u','), camaras.join(u',')));
    // The item statement takes no chamber filter; its chambers come from the id lists composed
    // above.
    setFiltros(Q_RelatorioItem, f, false);
}

// Reads the child rows for the master's current opening and chamber. With remembering on, a pair
// already read is restored from its cache without a query. Otherwise the query is run with the
// pair's ids and, when f is given, the filters, and the result is cached if remembering is on.
void RMapaRegistroPHV6DataSets::abrirDaAbertura(db::ClientDataSet& cds, db::Query& q, Lidos& lidos, const Filtros* f)
{
    const double abertura = cds_Relatorio.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat();
    const double camara = cds_Relatorio.fieldByName(QStringLiteral("ID_CAMARA")).asFloat();
    const Chave chave{abertura, camara};
    // With remembering off, a found entry is ignored. The caches are empty then anyway, because
    // lembrarLidos clears them.
    if (auto lido = lidos.find(chave); m_lembrarLidos && lido != lidos.end()) {
        cds.setData(lido->second);
        return;
    }
    cds.close();
    q.paramByName(QStringLiteral("Id_Historico_Abertura_Camara")).setAsFloat(abertura);
    q.paramByName(QStringLiteral("id_camara")).setAsFloat(camara);
    if (f)
        setFiltros(q, *f, false);
    cds.open();
    if (m_lembrarLidos)
        lidos.emplace(chave, cds.data());
}

void RMapaRegistroPHV6DataSets::abrirLotes(const Filtros& f) { abrirDaAbertura(cds_lotes, Q_Lotes, m_lotesLidos, &f); }

void RMapaRegistroPHV6DataSets::abrirTotal(const Filtros& f) { abrirDaAbertura(CDS_Total, Q_Total, m_totaisLidos, &f); }

// The legend is read without filters (nullptr), so its destinations do not depend on the status or
// lot filters.
void RMapaRegistroPHV6DataSets::abrirLegenda() { abrirDaAbertura(CDS_Legenda, Q_Legenda, m_legendasLidos, nullptr); }

// Switching remembering on or off always empties the lot, total and legend caches.
void RMapaRegistroPHV6DataSets::lembrarLidos(bool ligado)
{
    m_lembrarLidos = ligado;
    m_lotesLidos.clear();
    m_totaisLidos.clear();
    m_legendasLidos.clear();
}

// Only the filters are set. The openings it counts come from the IN-list key
// kChaveAberturasImpressas, which must be written before this is opened.
void RMapaRegistroPHV6DataSets::abrirTotalGeral(const Filtros& f)
{
    CDS_TotalGeral.close();
    setFiltros(Q_TotalGeral, f, false);
    CDS_TotalGeral.open();
}

// No parameters are set. Its reasons come from the IN-list key kChaveMotivos, so reopening rereads
// whatever that key holds now.
void RMapaRegistroPHV6DataSets::abrirLegendaAnomalias()
{
    cdsLegendaAnomalias.close();
    cdsLegendaAnomalias.open();
}

// Opened as a bare query with no client data set, so its rows are read straight from it.
void RMapaRegistroPHV6DataSets::abrirAnomalias(double idLinhaProducao, std::optional<double> dataAbate,
                                               const Filtros& f)
{
    Q_Anomalias.close();
    Q_Anomalias.paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setAsFloat(idLinhaProducao);
    setData(Q_Anomalias, dataAbate);
    setFiltros(Q_Anomalias, f, true);
    Q_Anomalias.open();
}

// Uses a short-lived query on the stored connection. It returns 0.0 both when no row matches and
// when the date is null.
double RMapaRegistroPHV6DataSets::dataEmissaoRelatorio(double codigoEmpresa)
{
    db::Query q(m_connection);
    q.setSql(sql::emissaoRelatorio());
    q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    q.open();
    if (q.eof())
        return 0.0;
    const db::Field& f = q.fieldByName(QStringLiteral("DATA_EMISSAO_RELATORIO"));
    return f.isNull() ? 0.0 : f.asFloat();
}

// Clears the index and the field definitions before redefining the two wide-string fields, so
// repeated calls rebuild an empty in-memory set with the same layout.
void RMapaRegistroPHV6DataSets::criarLegendaGeral()
{
    CDS_LegendaGeral.close();
    CDS_LegendaGeral.setIndexFieldNames(QString());
    CDS_LegendaGeral.fieldDefs().clear();
    CDS_LegendaGeral.addFieldDef(QStringLiteral("descricao"), FieldType::WideString, 88);
    CDS_LegendaGeral.addFieldDef(QStringLiteral("ph"), FieldType::WideString, 39);
    CDS_LegendaGeral.createDataSet();
}

// Returns the field names each pipeline number exposes, each name taken exactly as written.
// Pipelines 3 and 7 share one list, and any other number gives an empty list.
QStringList RMapaRegistroPHV6DataSets::camposPipeline(int pipeline)
{
    switch (pipeline) {
    case 2:
        return {"ID_CAMARA",
                "CODIGO_CAMARA",
                "DESCRICAO_CAMARA",
                "LOTE",
                "SEQUENCIAL",
                "BANDA",
                "NUMERO_DIA",
                "VALOR_PH",
                "STATUS1",
                "STATUS",
                "SEQUENCIA_ABATE",
                "CLASSIFICACAO_RASTREABILIDADE",
                "PROCEDENCIA",
                "ANOMALIAS",
                "ID_HISTORICO_ABERTURA_CAMARA",
                "MAX(T.LOTE)OVER(PARTITIONBYT.LOTE,T.SEQUENCIAL,T.BANDAORDERBYT.LOTE,T.SEQUENCIAL,T.BANDA)",
                "TOTAL_CABECAS"};
    case 3:
    case 7:
        return {"STATUS", "SITUACAO", "QUANTIDADE", "QTDE_TOTAL"};
    case 4:
        return {"CLASSIFICACAO_RASTREABILIDADE",
                "DESCRICAO",
                "PH",
                "MINIMO_PH",
                "LIMITE_PH",
                "MINIMO_PH_MATURADO",
                "LIMITE_PH_MATURADO",
                "ID_CAMARA",
                "DESCRICAO_PH",
                "MATURACAO"};
    case 6:
        return {"CODIGO", "DESCRICAO", "QTDE"};
    default:
        return {};
    }
}

} // namespace ph_register
