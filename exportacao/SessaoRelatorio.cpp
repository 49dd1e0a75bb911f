// The session that the exports and the r10 commands open on the plant database: the library on
// it, and the pH register's window driven as a person would.
#include "SessaoRelatorio.h"

#include "platform/db/date_time.h"
#include "platform/db/format_settings.h"
#include "platform/db/query.h"
#include "platform/plantdb/embedded_driver.h"

#include <cmath>

namespace exportacao {

SessaoRelatorio::SessaoRelatorio(const TConfiguracaoLibrary& config, double empresa)
{
    // The shared short date format is set first, before the library and the window that follow are
    // created.
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    plantdb::embeddedDriver();
    m_banco = config.Database;
    m_biblioteca = std::make_unique<TGlobal_Library>(config);
    // The global library pointer refers to the library this session owns; the destructor clears it
    // before that library is destroyed.
    Global_Library = m_biblioteca.get();
    // The company id is written with up to 15 significant digits in 'g' form, so 12 becomes "12"
    // with no decimals.
    conexao().setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(empresa, 'g', 15));
    conexao().open();
    // CreateForm runs the window's creation step on the session's connection before the window is
    // shown below.
    m_janela = CreateForm<TF_RMapaRegistroPHV6>(nullptr, &conexao());
    m_janela->show(); // the show step sets the defaults
    // Any message recorded while the window starts up, not just an error, aborts the session with
    // the first message's text.
    if (!m_mensagens.messages().empty())
        throw std::runtime_error(m_mensagens.messages().front().text.toStdString());
}

SessaoRelatorio::~SessaoRelatorio()
{
    // The window goes first because it was built on the library, then the global pointer, so it
    // never points at a destroyed library.
    m_janela.reset();
    Global_Library = nullptr;
    m_biblioteca.reset();
}

std::vector<std::pair<double, QString>> SessaoRelatorio::linhas()
{
    std::vector<std::pair<double, QString>> lista;
    db::ClientDataSet& cds = m_janela->Dados.cds_LinhaProducao;
    // The walk below moves the list's data set, and the window's lookup follows that row, so the
    // current row is saved and restored afterwards.
    const db::Bookmark atual = cds.bookmark();
    for (cds.first(); !cds.eof(); cds.next())
        lista.emplace_back(cds.fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asFloat(),
                           cds.fieldByName(QStringLiteral("DESCRICAO")).asString());
    // A negative bookmark means there was no row to return to.
    if (atual >= 0)
        cds.gotoBookmark(atual);
    return lista;
}

double SessaoRelatorio::linha()
{
    const db::Variant chave = m_janela->DBLookupComboBoxLinha->KeyValue();
    // An empty or null key reads as 0, which is how "no line chosen" is told apart from a real
    // line.
    return chave.isEmptyOrNull() ? 0.0 : chave.toDouble();
}

bool SessaoRelatorio::escolheLinha(double linha)
{
    TDBLookupComboBox* lista = m_janela->DBLookupComboBoxLinha;
    lista->SetKeyValue(db::Variant::fromDouble(linha));
    // SetKeyValue leaves no item chosen when no key matches, so a negative index means the line is
    // not in the list.
    if (lista->currentIndex() < 0)
        return false;
    lista->OnCloseUp(); // what the list does when it closes on the choice
    return true;
}

void SessaoRelatorio::defineFiltros(double dataAbate, const FiltrosRelatorio& f)
{
    m_janela->cxDateEditDataAbate->SetDate(dataAbate);
    m_janela->edtDestinos->setPlainText(f.destinos.join(u'\n'));
    m_janela->edtLote->setPlainText(f.lotes.join(u'\n'));
    m_janela->edtCamara->setPlainText(f.camaras.join(u'\n'));
    m_janela->rgSituacao->SetItemIndex(f.situacao);
}

// The date is taken from the control and not from dataAbate, so a field the user left empty
// reaches the query as no date.
bool SessaoRelatorio::consulta() { return m_janela->ConsultarRelatorio(m_janela->cxDateEditDataAbate->Date()); }

std::vector<double> datasComAbertura(db::Connection& conexao, double linha, double de, double ate)
{
    db::Query q(&conexao);
    q.setSql({QStringLiteral("SELECT DISTINCT TRUNC(DATA_ABATE) DATA_ABATE FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA"),
              QStringLiteral(" WHERE ID_LINHA_PRODUCAO = :LINHA AND DATA_ABATE >= :DE AND DATA_ABATE <= :ATE"),
              QStringLiteral(" ORDER BY 1")});
    q.paramByName(QStringLiteral("LINHA")).setAsFloat(linha);
    // Flooring drops the time of day, so 45000.75 starts the range at the start of day 45000.
    q.paramByName(QStringLiteral("DE")).setAsDate(std::floor(de));
    // the last second of the last day: the day after 31/12/9999 is no date
    q.paramByName(QStringLiteral("ATE")).setAsDate(std::floor(ate) + 86399.0 / 86400.0);
    q.open();
    std::vector<double> datas;
    for (; !q.eof(); q.next())
        datas.push_back(q.field(0).asDateTime());
    q.close();
    return datas;
}

std::optional<double> ultimoAbate(db::Connection& conexao, double linha)
{
    db::Query q(&conexao);
    q.setSql({QStringLiteral("SELECT MAX(DATA_ABATE) DATA_ABATE FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA"),
              QStringLiteral(" WHERE ID_LINHA_PRODUCAO = :LINHA")});
    q.paramByName(QStringLiteral("LINHA")).setAsFloat(linha);
    q.open();
    // MAX over no rows still yields one row holding NULL, so the null check is what finds a line
    // without openings.
    if (q.eof() || q.field(0).isNull())
        return std::nullopt;
    // The time of day is dropped, returning only the day count.
    return std::floor(q.field(0).asDateTime());
}

} // namespace exportacao
