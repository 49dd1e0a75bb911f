/*
 * Builds a pH register day in memory and produces its report for layout tests. The constructor
 * defines the fields of every data set, builds the layout over them and attaches the three
 * print-time handlers. A test then adds rows with abertura, item or itens, totalGeral,
 * legendaGeral and motivo, and calls produzir last, which links the items to the openings and runs
 * the production. During the run each handler reads the opening id of the current master row and
 * refills its own data set through abrir and linha, which share m_abrindo as the target.
 */
#pragma once
// A pH register day held in memory: the window's data sets filled by hand (master and detail
// linked as the run links them), the printed form over them, and stand-ins for the print-time
// handlers that reopen the per-opening data sets (lots at the chamber header, totals at the end
// of the items table, legend at the end of the totals), so the layout can be produced alone.

#include "reports/ph_register/RMapaRegistroPHV6DataSets.h"
#include "reports/ph_register/RMapaRegistroPHV6Layout.h"

#include "platform/db/date_time.h"
#include "platform/report/production.h"
#include "platform/report/text_measurer.h"

#include <QDateTime>

#include <map>
#include <memory>
#include <vector>

namespace layout_test {

using db::FieldType;
using db::Variant;

constexpr double kMargem = 6.35;
constexpr double kCabecalho = 47.6;                // page header
// With the values above, the body starts at 6.35 + 47.6 = 53.95 on each page.
constexpr double kCorpo = kMargem + kCabecalho;    // top of the body on every page
// With a page height of 210, the footer starts at 210 - 6.35 - 22.5 = 181.15.
constexpr double kFimCorpo = 210 - kMargem - 22.5; // the page footer starts here
constexpr double kCabCamara = 21.7;                // chamber header, collection rows shown
constexpr double kCabItens = 7.1;
constexpr double kLinha = 3.7;
// Run date: 15/12/2025 09:30.
constexpr double kDataEmissao = 46006.0 + 9.5 / 24;

// Converts a calendar date and time to the day count that date fields store, with the time
// defaulting to midnight.
inline double dia(int d, int m, int y, int h = 0, int min = 0)
{
    return db::dayCountFromDateTime(QDateTime(QDate(y, m, d), QTime(h, min)));
}

// One master row, meaning one chamber opening. The maturacao flag chooses between the "MATURAÇÃO"
// and "SEM MATURAÇÃO" labels.
struct Abertura {
    double id;
    double camara;
    QString descricaoCamara;
    double totalCabecas = 0;
    bool maturacao = true;
};

// One half carcass. The default status is used when a test gives none, and an empty anomalias
// string is stored as null.
struct Item {
    int lote;
    double sequencial;
    QString banda;
    QString sisbov;
    double ph;
    QString status = QStringLiteral("UE, CHINA, RUSSIA");
    QString anomalias;
};

// One row of a totals table, where quantidade is summed into QTDE_TOTAL.
struct Status {
    QString status;
    double quantidade;
};

struct LinhaLegenda {
    QString descricao, ph, descricaoPh;
};

// Holds the layout and all of its data sets. dados is declared before layout, so it is built first
// and destroyed last, which the layout needs because it is constructed over it.
class Dia {
public:
    ph_register::RMapaRegistroPHV6DataSets dados{nullptr};
    std::unique_ptr<TRMapaRegistroPHV6Layout> layout;

    // Per chamber opening: its lots, totals and legend, opened as the handlers would.
    std::map<double, std::vector<int>> lotes;
    // Like lotes, these are keyed by opening id. The handlers read them with operator[], so an id
    // with no entry adds an empty list and prints an empty band.
    std::map<double, std::vector<Status>> totais;
    std::map<double, std::vector<LinhaLegenda>> legendas;

    Dia()
    {
        auto& m = dados.cds_Relatorio;
        // Text fields get a size of 100, and all other types get 0.
        for (auto [n, t] :
             std::vector<std::pair<const char*, FieldType>>{{"ID_HISTORICO_ABERTURA_CAMARA", FieldType::Double},
                                                            {"ID_CAMARA", FieldType::Double},
                                                            {"DESCRICAO_LINHA", FieldType::WideString},
                                                            {"DATA_ABATE", FieldType::DateTime},
                                                            {"SITUACAO_FILTRO", FieldType::WideString},
                                                            {"SIF", FieldType::WideString},
                                                            {"USUARIO", FieldType::WideString},
                                                            {"DESCRICAO_CAMARA", FieldType::WideString},
                                                            {"DESC_MATURACA", FieldType::WideString},
                                                            {"DATA_FECHAMENTO_CAMARA", FieldType::DateTime},
                                                            {"DATA_ABERTURA_CAMARA", FieldType::DateTime},
                                                            {"DATA_INICIO_COLETA", FieldType::DateTime},
                                                            {"DATA_FIM_COLETA", FieldType::DateTime},
                                                            {"TOTAL_HORAS", FieldType::WideString},
                                                            {"TOTAL_CABECAS_CAMARA", FieldType::Double}})
            m.addFieldDef(QString::fromLatin1(n), t, t == FieldType::WideString ? 100 : 0);
        // The data set must be created after all of its field definitions have been added.
        m.createDataSet();

        auto& d = dados.cds_RelatorioItem;
        for (auto [n, t] :
             std::vector<std::pair<const char*, FieldType>>{{"ID_HISTORICO_ABERTURA_CAMARA", FieldType::Double},
                                                            {"ID_CAMARA", FieldType::Double},
                                                            {"LOTE", FieldType::Int32},
                                                            {"SEQUENCIAL", FieldType::Double},
                                                            {"BANDA", FieldType::WideString},
                                                            {"PROCEDENCIA", FieldType::WideString},
                                                            {"NUMERO_DIA", FieldType::WideString},
                                                            {"VALOR_PH", FieldType::Double},
                                                            {"STATUS", FieldType::WideString},
                                                            {"ANOMALIAS", FieldType::WideString}})
            d.addFieldDef(QString::fromLatin1(n), t, t == FieldType::WideString ? 100 : 0);
        d.createDataSet();

        // These per-opening sets stay empty until their handlers fill them during the run.
        tabela(dados.cds_lotes, {{"LOTE", FieldType::Int32}});
        tabela(
            dados.CDS_Total,
            {{"STATUS", FieldType::WideString}, {"QUANTIDADE", FieldType::Double}, {"QTDE_TOTAL", FieldType::Double}});
        tabela(dados.CDS_Legenda, {{"DESCRICAO", FieldType::WideString},
                                   {"PH", FieldType::WideString},
                                   {"DESCRICAO_PH", FieldType::WideString}});
        tabela(
            dados.CDS_TotalGeral,
            {{"STATUS", FieldType::WideString}, {"QUANTIDADE", FieldType::Double}, {"QTDE_TOTAL", FieldType::Double}});
        tabela(dados.cdsLegendaAnomalias,
               {{"CODIGO", FieldType::Int32}, {"DESCRICAO", FieldType::WideString}, {"QTDE", FieldType::Double}});
        // The data sets class defines the fields of CDS_LegendaGeral itself, with the lower-case
        // names that legendaGeral writes.
        dados.criarLegendaGeral();

        // The layout is built only after every data set has its fields.
        layout = std::make_unique<TRMapaRegistroPHV6Layout>(dados);
        // The filter labels show that no filter was applied.
        layout->ppLblProcedencia->caption = QStringLiteral("<Todas>");
        layout->ppLblLote->caption = QStringLiteral("<Todas>");
        layout->ppLblCamara->caption = QStringLiteral("<Todas>");
        // Runs before each chamber header prints and reloads the lots of the opening being
        // printed.
        layout->ppGroupHeaderBand1->beforePrint = [this](report::Band&) {
            abrir(dados.cds_lotes, [&](double id) {
                for (int l : lotes[id])
                    linha({Variant::fromInt32(l)});
            });
        };
        layout->ppSummaryBand5->beforePrint = [this](report::Band&) {
            // Every row gets the opening's total in QTDE_TOTAL. For example, quantities 10 and 2
            // give two rows that both have QTDE_TOTAL 12.
            abrir(dados.CDS_Total, [&](double id) {
                double soma = 0;
                for (const Status& s : totais[id])
                    soma += s.quantidade;
                for (const Status& s : totais[id])
                    linha(
                        {Variant::fromString(s.status), Variant::fromDouble(s.quantidade), Variant::fromDouble(soma)});
            });
        };
        layout->ppSummaryBand2->beforePrint = [this](report::Band&) {
            abrir(dados.CDS_Legenda, [&](double id) {
                for (const LinhaLegenda& l : legendas[id])
                    linha({Variant::fromString(l.descricao), Variant::fromString(l.ph),
                           Variant::fromString(l.descricaoPh)});
            });
        };
    }

    // Appends and posts one master row. Every field except the id, chamber, description, head
    // count and maturation label is fixed.
    void abertura(const Abertura& a)
    {
        auto& m = dados.cds_Relatorio;
        m.append();
        set(m, "ID_HISTORICO_ABERTURA_CAMARA", Variant::fromDouble(a.id));
        set(m, "ID_CAMARA", Variant::fromDouble(a.camara));
        set(m, "DESCRICAO_LINHA", Variant::fromString("ABATE BOVINOS"));
        set(m, "DATA_ABATE", Variant::fromDate(dia(12, 12, 2025)));
        set(m, "SITUACAO_FILTRO", Variant::fromString("Todas"));
        set(m, "SIF", Variant::fromString("Serviço de Inspeção Federal - 1234 - Campo Grande-MS"));
        set(m, "USUARIO", Variant::fromString("OPERADOR"));
        set(m, "DESCRICAO_CAMARA", Variant::fromString(a.descricaoCamara));
        set(m, "DESC_MATURACA", Variant::fromString(a.maturacao ? "MATURAÇÃO" : "SEM MATURAÇÃO"));
        set(m, "DATA_FECHAMENTO_CAMARA", Variant::fromDate(dia(12, 12, 2025, 18, 5) + a.id / 86400.0));
        set(m, "DATA_ABERTURA_CAMARA", Variant::fromDate(dia(13, 12, 2025, 6, 40)));
        set(m, "DATA_INICIO_COLETA", Variant::fromDate(dia(13, 12, 2025, 7, 0)));
        set(m, "DATA_FIM_COLETA", Variant::fromDate(dia(13, 12, 2025, 8, 15)));
        set(m, "TOTAL_HORAS", Variant::fromString("12:35"));
        set(m, "TOTAL_CABECAS_CAMARA", Variant::fromDouble(a.totalCabecas));
        m.post();
    }

    // Appends one detail row linked to its opening by the id and chamber pair. PROCEDENCIA is
    // always "HAB".
    void item(double abertura, double camara, const Item& i)
    {
        auto& d = dados.cds_RelatorioItem;
        d.append();
        set(d, "ID_HISTORICO_ABERTURA_CAMARA", Variant::fromDouble(abertura));
        set(d, "ID_CAMARA", Variant::fromDouble(camara));
        set(d, "LOTE", Variant::fromInt32(i.lote));
        set(d, "SEQUENCIAL", Variant::fromDouble(i.sequencial));
        set(d, "BANDA", Variant::fromString(i.banda));
        set(d, "PROCEDENCIA", Variant::fromString("HAB"));
        set(d, "NUMERO_DIA", Variant::fromString(i.sisbov));
        set(d, "VALOR_PH", Variant::fromDouble(i.ph));
        set(d, "STATUS", Variant::fromString(i.status));
        set(d, "ANOMALIAS", i.anomalias.isEmpty() ? Variant::null() : Variant::fromString(i.anomalias));
        d.post();
    }

    // n half carcasses of one opening: sequences from `primeiro`, sides A and B, SISBOV "S<seq><side>".
    void itens(double abertura, double camara, int n, int primeiro = 1)
    {
        // Each pair of k values shares one sequence. With primeiro 1 and n 4, the rows are 1A, 1B,
        // 2A and 2B, with SISBOV values "S1A" to "S2B", pH 5.5 to 5.8 and lot 907. The pH cycles
        // from 5.5 to 6.4 every ten rows.
        for (int k = 0; k < n; ++k) {
            const int seq = primeiro + k / 2;
            const QString banda = k % 2 ? QStringLiteral("B") : QStringLiteral("A");
            item(abertura, camara,
                 {907, double(seq), banda, QStringLiteral("S%1%2").arg(seq).arg(banda), 5.5 + (k % 10) / 10.0});
        }
    }

    // Fills the grand totals the same way the totals handler fills the per-opening ones: every row
    // carries the sum of all quantities.
    void totalGeral(const std::vector<Status>& linhas)
    {
        double soma = 0;
        for (const Status& s : linhas)
            soma += s.quantidade;
        for (const Status& s : linhas) {
            dados.CDS_TotalGeral.append();
            set(dados.CDS_TotalGeral, "STATUS", Variant::fromString(s.status));
            set(dados.CDS_TotalGeral, "QUANTIDADE", Variant::fromDouble(s.quantidade));
            set(dados.CDS_TotalGeral, "QTDE_TOTAL", Variant::fromDouble(soma));
            dados.CDS_TotalGeral.post();
        }
    }

    // Adds one row to the general legend that criarLegendaGeral set up.
    void legendaGeral(const QString& descricao, const QString& ph)
    {
        dados.CDS_LegendaGeral.append();
        set(dados.CDS_LegendaGeral, "descricao", Variant::fromString(descricao));
        set(dados.CDS_LegendaGeral, "ph", Variant::fromString(ph));
        dados.CDS_LegendaGeral.post();
    }

    // Adds one anomaly reason with its code, description and count.
    void motivo(int codigo, const QString& descricao, double qtde)
    {
        dados.cdsLegendaAnomalias.append();
        set(dados.cdsLegendaAnomalias, "CODIGO", Variant::fromInt32(codigo));
        set(dados.cdsLegendaAnomalias, "DESCRICAO", Variant::fromString(descricao));
        set(dados.cdsLegendaAnomalias, "QTDE", Variant::fromDouble(qtde));
        dados.cdsLegendaAnomalias.post();
    }

    // Links the detail to the master as the run does, and produces the report.
    std::shared_ptr<report::Document> produzir()
    {
        // The index sorts each opening's items by sequence and then side. It is set before the
        // master link so the linked rows come out in that order.
        dados.cds_RelatorioItem.setIndexFieldNames(
            QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA;SEQUENCIAL;BANDA"));
        dados.cds_RelatorioItem.setMasterSource(&dados.DS_Relatorio);
        dados.cds_RelatorioItem.setMasterFields(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA;ID_CAMARA"));
        // Puts the master on its first opening so that the run starts from it.
        dados.cds_Relatorio.first();
        report::ProductionOptions o;
        // A fixed print time keeps the printed date the same on every run.
        o.printDateTime = kDataEmissao;
        return report::Production(layout->ppRelatorio, medidor(), o).run();
    }

    // Created on first use and shared by all Dia objects and all runs.
    static report::QtTextMeasurer& medidor()
    {
        static report::QtTextMeasurer m;
        return m;
    }

private:
    // The data set that linha writes to. It is set only while abrir's callback runs, so linha must
    // be called only from inside that callback.
    db::ClientDataSet* m_abrindo = nullptr;

    // Looks the field up by name, so a misspelled name reaches fieldByName unchanged.
    static void set(db::ClientDataSet& ds, const char* campo, const Variant& v)
    {
        ds.fieldByName(QString::fromLatin1(campo)).setValue(v);
    }

    // Defines the fields in the given order and creates the set. That order is the position order
    // that linha relies on.
    static void tabela(db::ClientDataSet& ds, const std::vector<std::pair<const char*, FieldType>>& campos)
    {
        for (auto [n, t] : campos)
            ds.addFieldDef(QString::fromLatin1(n), t, t == FieldType::WideString ? 100 : 0);
        ds.createDataSet();
    }

    // Empties the data set and fills it for the current opening, as reopening it would.
    template <class F> void abrir(db::ClientDataSet& ds, F preencher)
    {
        // Drops the rows loaded for the previous opening before this one's rows are added.
        ds.emptyDataSet();
        m_abrindo = &ds;
        // The id comes from the master's current row, which is the opening the report is printing
        // at that moment.
        preencher(dados.cds_Relatorio.fieldByName(QStringLiteral("ID_HISTORICO_ABERTURA_CAMARA")).asFloat());
        m_abrindo = nullptr;
        // Moves back to the first row so the band reads the set from its start.
        ds.first();
    }

    void linha(const std::vector<Variant>& valores)
    {
        db::ClientDataSet& ds = *m_abrindo;
        ds.append();
        // Values are matched to fields by position, so the vector must follow the order of the
        // field definitions. Fields beyond its length are left unset.
        for (size_t i = 0; i < valores.size(); ++i)
            ds.field(static_cast<int>(i)).setValue(valores[i]);
        ds.post();
    }
};

} // namespace layout_test
