// The statements of the pH quality of a period and the reading of their rows into the figures'
// input: the session's company, the destinations, the carcasses with all their records (one
// statement, read forward), then the names of the ranchers, farms and chambers they refer to.
#include "QualidadePhDados.h"

#include "data/RotinasServidor.h"
#include "platform/db/query.h"
#include "platform/plantdb/rules.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <unordered_map>

namespace qualidade {

namespace {

QString linhasDaChave(const char* coluna)
{
    return QStringLiteral("   AND %1 IN (SELECT NUMERO FROM TAVRO.CLAUSULA_IN WHERE CHAVE = %2)")
        .arg(QLatin1String(coluna))
        .arg(kChaveLinhas);
}

// The lots of the period's carcasses (for the names of their ranchers and farms).
QStringList lotesDoPeriodo()
{
    return {
        "   AND L.ID_LOTE_ABATE IN (SELECT R.ID_LOTE_ABATE",
        "                             FROM TAVRO_PEC.REGISTRO_ABATE R",
        "                            WHERE R.CODIGO_EMPRESA = :EMPRESA",
        "                              AND R.DATA_ABATE >= :DE",
        "                              AND R.DATA_ABATE < :ATE",
        "                           " + linhasDaChave("R.ID_LINHA_PRODUCAO") + ")",
    };
}

void periodo(db::Query& q, double empresa, int de, int ate)
{
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("DE")).setAsDate(de);
    // The statements test DATA_ABATE < :ATE, so the bound is the day after the last one; this
    // takes in every time of that day. For example, de = 100 and ate = 102 select dates from 100
    // up to, but not including, 103.
    q.paramByName(QStringLiteral("ATE")).setAsDate(ate + 1.0);
}

// A null field reads as an empty text, a zero or no value, so callers never test for null
// themselves.
QString texto(const db::Field& f) { return f.isNull() ? QString() : f.asString().trimmed(); }
double numero(const db::Field& f) { return f.isNull() ? 0.0 : f.asFloat(); }
std::optional<double> opcional(const db::Field& f) { return f.isNull() ? std::nullopt : std::optional(f.asFloat()); }

// One record of a half, as the statement gives it.
struct Registro {
    std::optional<double> ph;
    std::optional<double> medicao; // DATA_MEDICAO_PH
    double item = 0;
    double abertura = 0; // DATA_ABERTURA_CAMARA
    double camara = 0;
    std::uint32_t carcaca = 0; // the carcass's place in Dados::carcacas
    std::uint8_t banda = 1;
    bool aprovada = false; // classification result "EX"
    bool maturacao = false;
    bool resfriamento = false; // a cooling chamber (type "C")
};

// Later in time: the measurement time (a reading without it after every timed one), then the
// opening, then the record.
bool medidoDepois(const Registro& a, const Registro& b)
{
    // A reading with a measurement time counts as later than one without. An untimed reading is
    // therefore counted only when its side has no timed one.
    if (a.medicao.has_value() != b.medicao.has_value())
        return a.medicao.has_value();
    if (a.medicao && *a.medicao != *b.medicao)
        return *a.medicao > *b.medicao;
    if (a.abertura != b.abertura)
        return a.abertura > b.abertura;
    return a.item > b.item;
}

// The server routine's latest record of a side: the latest opening, then the latest record.
bool registradoDepois(const Registro& a, const Registro& b)
{
    // The measurement time plays no part here. A null opening was read as 0, so its record loses
    // to any record with an opening.
    return a.abertura != b.abertura ? a.abertura > b.abertura : a.item > b.item;
}

// The register's column holds the first 100 characters of the codes joined with ", ".
constexpr int kTamanhoConformePara = 100;

// Builds the carcass's halves from its records.
class Montador {
public:
    Montador(Dados& d, const std::vector<plantdb::PhRange>& faixas) : m_d(d), m_faixas(faixas) { }

    // Two picks are kept for each side. ultimo is the latest record of any chamber, with or
    // without pH, and decides the destinations. contado is the latest plausible pH in a cooling
    // chamber, and gives the counted reading.
    void fecha(CarcacaPh& c, bool graxaria, const std::vector<Registro>& registros)
    {
        std::array<const Registro*, 2> contado{}, ultimo{};
        for (const Registro& r : registros) {
            // The banda field was read so that it is only ever 1 or 2, so lado is 0 or 1.
            const std::size_t lado = std::size_t(r.banda) - 1;
            if (!ultimo[lado] || registradoDepois(r, *ultimo[lado]))
                ultimo[lado] = &r;
            if (!r.resfriamento)
                continue;
            // The carcass counts as chambered even when no cooling record has a pH.
            c.resfriada = true;
            if (!r.ph)
                continue;
            if (!plantdb::phPlausible(*r.ph)) {
                // An implausible value is listed once for each record that holds it, and is never
                // counted.
                m_d.implausiveis.push_back({c.id, int(r.banda), c.dia, *r.ph});
                continue;
            }
            if (!contado[lado] || medidoDepois(r, *contado[lado]))
                contado[lado] = &r;
        }
        // A side with no counted reading keeps an empty pH and chamber 0, which is its "sem
        // medição".
        for (std::size_t lado = 0; lado < 2; ++lado) {
            MeiaPh& m = c.meias[lado];
            if (contado[lado]) {
                m.phCentesimos = plantdb::phHundredths(*contado[lado]->ph);
                m.camara = contado[lado]->camara;
            }
        }
        // Conformes stays 0 on both halves, so the carcass counts against every destination.
        if (graxaria)
            return; // a carcass to rendering shows its reason there, and conforms to no destination
        auto meia = [](const Registro* r) { return plantdb::PhHalf{r->ph, r->aprovada, r->maturacao}; };
        // By the half, each side is judged by its own latest record. By the carcass, the latest
        // records of both sides are judged together, and the same bits go to each half.
        if (m_d.julgaPorBanda) {
            for (std::size_t lado = 0; lado < 2; ++lado)
                if (ultimo[lado])
                    c.meias[lado].conformes = conformes({meia(ultimo[lado])});
        } else {
            std::vector<plantdb::PhHalf> meias;
            for (const Registro* r : ultimo)
                if (r)
                    meias.push_back(meia(r));
            const std::uint64_t b = conformes(meias);
            c.meias[0].conformes = c.meias[1].conformes = b;
        }
    }

private:
    // The destinations the halves conform to, as far as their codes fit the register's column.
    std::uint64_t conformes(const std::vector<plantdb::PhHalf>& meias) const
    {
        // Bit i stands for m_d.destinos[i]. Both vectors are filled in the same loop of leDados,
        // so index i of m_faixas matches it.
        std::uint64_t bits = 0;
        int tamanho = 0;
        for (std::size_t i = 0; i < m_faixas.size() && i < 64; ++i) {
            if (!plantdb::halvesConform(m_faixas[i], meias))
                continue;
            // The length of the joined text grows by each code plus 2 for the ", " before every
            // code but the first. With 3-letter codes, 20 of them take 98 characters and a 21st
            // would take 103. The loop stops there, so later conforming destinations are left out
            // even if shorter.
            tamanho += (tamanho ? 2 : 0) + int(m_d.destinos[i].sigla.size());
            if (tamanho > kTamanhoConformePara)
                break;
            bits |= std::uint64_t(1) << i;
        }
        return bits;
    }

    // Both members are references: a Montador must not outlive the Dados and ranges it was built
    // with, as in leDados.
    Dados& m_d;
    const std::vector<plantdb::PhRange>& m_faixas;
};

} // namespace

QStringList sqlEmpresa()
{
    // The outer join keeps a company with no parameter row. Its flag is then null and reads as 0,
    // so conformity is judged by the carcass.
    return {"SELECT E.CODIGO_EMPRESA, E.RAZAO_SOCIAL, P.UTILIZA_DESCLASSIFICACAO_BANDA", "  FROM TAVRO_FIS.EMPRESA E,",
            "       TAVRO_PEC.PARAMETROS P", " WHERE E.CODIGO_EMPRESA = TAVRO.PKG_TAVRO.GET_EMPRESA",
            "   AND P.CODIGO_EMPRESA (+) = E.CODIGO_EMPRESA"};
}

QStringList sqlCarcacas()
{
    // There is one row for each chamber record of each carcass. The outer joins keep a carcass
    // with no purchase order, typification or chamber record as a single row of nulls in those
    // columns.
    return {
        "SELECT R.ID_REGISTRO_ABATE,",
        "       R.DATA_ABATE,",
        "       R.ID_LINHA_PRODUCAO,",
        "       O.ID_ENTIDADE_PECUARISTA,",
        "       O.ID_PROPRIEDADE_RURAL,",
        "       T.SEXO,",
        "       T.DENTICAO,",
        "       T.GRAXARIA,",
        "       HI.BANDA,",
        "       HI.VALOR_PH,",
        "       HI.DATA_MEDICAO_PH,",
        "       HI.RESULTADO_CLASSIFICACAO,",
        "       HI.ID_HISTORICO_ABERTURA_CAMARA_ITEM,",
        "       H.DATA_ABERTURA_CAMARA,",
        "       H.MATURACAO,",
        "       H.ID_CAMARA,",
        "       C.TIPO_CAMARA",
        "  FROM TAVRO_PEC.REGISTRO_ABATE R,",
        "       TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.ORDEM_COMPRA_GADO O,",
        "       TAVRO_PEC.TIPIFICACAO_GADO T,",
        "       TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HI,",
        "       TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H,",
        "       TAVRO_MAT.CAMARA C",
        " WHERE R.CODIGO_EMPRESA = :EMPRESA",
        "   AND R.DATA_ABATE >= :DE",
        "   AND R.DATA_ABATE < :ATE",
        linhasDaChave("R.ID_LINHA_PRODUCAO"),
        "   AND L.ID_LOTE_ABATE = R.ID_LOTE_ABATE",
        "   AND O.ID_ORDEM_COMPRA_GADO (+) = L.ID_ORDEM_COMPRA_GADO",
        "   AND T.ID_TIPIFICACAO_GADO (+) = R.ID_TIPIFICACAO",
        "   AND HI.ID_REGISTRO_ABATE (+) = R.ID_REGISTRO_ABATE",
        "   AND H.ID_HISTORICO_ABERTURA_CAMARA (+) = HI.ID_HISTORICO_ABERTURA_CAMARA",
        "   AND C.ID_CAMARA (+) = H.ID_CAMARA",
    };
}

QStringList sqlContagem()
{
    // The count only sizes the reservations in leDados. The carcasses themselves come from
    // sqlCarcacas.
    return {"SELECT COUNT(*)",
            "  FROM TAVRO_PEC.REGISTRO_ABATE R",
            " WHERE R.CODIGO_EMPRESA = :EMPRESA",
            "   AND R.DATA_ABATE >= :DE",
            "   AND R.DATA_ABATE < :ATE",
            linhasDaChave("R.ID_LINHA_PRODUCAO")};
}

QStringList sqlPecuaristas()
{
    // DISTINCT gives one row per rancher, however many lots of the period they supplied.
    QStringList s = {
        "SELECT DISTINCT E.ID_ENTIDADE, E.CODIGO_ENTIDADE, E.NOME",
        "  FROM TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.ORDEM_COMPRA_GADO O,",
        "       TAVRO_VEN.ENTIDADE E",
        " WHERE O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
        "   AND E.ID_ENTIDADE = O.ID_ENTIDADE_PECUARISTA",
    };
    return s << lotesDoPeriodo();
}

QStringList sqlPropriedades()
{
    QStringList s = {
        "SELECT DISTINCT F.ID_PROPRIEDADE_RURAL, F.NOME, F.MUNICIPIO, F.UF, O.ID_ENTIDADE_PECUARISTA",
        "  FROM TAVRO_PEC.LOTE_ABATE L,",
        "       TAVRO_PEC.ORDEM_COMPRA_GADO O,",
        "       TAVRO_PEC.PROPRIEDADE_RURAL F",
        " WHERE O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO",
        "   AND F.ID_PROPRIEDADE_RURAL = O.ID_PROPRIEDADE_RURAL",
    };
    return s << lotesDoPeriodo();
}

QStringList sqlCamaras()
{
    // Every cooling chamber of the plant, with no filter by period or company.
    return {"SELECT C.ID_CAMARA, C.CODIGO_CAMARA, C.NUMERO_CAMARA||' - '||C.DESCRICAO DESCRICAO_CAMARA",
            "  FROM TAVRO_MAT.CAMARA C", " WHERE C.TIPO_CAMARA = 'C'"};
}

QStringList sqlDestinos()
{
    // The order of this statement is the order of the bits of MeiaPh::conformes.
    return {"SELECT D.SIGLA, D.DESCRICAO, D.MINIMO_PH, D.LIMITE_PH, D.MINIMO_PH_MATURADO, D.LIMITE_PH_MATURADO",
            "  FROM TAVRO_PEC.DESTINO_ABATE D", " WHERE D.TIPO_DESTINO = 'P'", "   AND D.ATIVO = 1",
            " ORDER BY D.PRIORIDADE, D.SIGLA"};
}

QStringList sqlLinhas()
{
    return {"SELECT L.ID_LINHA_PRODUCAO, L.DESCRICAO", "  FROM TAVRO_PCP.LINHA_PRODUCAO L",
            " WHERE L.CODIGO_EMPRESA = :EMPRESA", linhasDaChave("L.ID_LINHA_PRODUCAO"), " ORDER BY L.DESCRICAO"};
}

Dados leDados(db::Connection& conexao, int de, int ate, const std::vector<double>& linhas)
{
    Dados d;
    d.de = de;
    d.ate = ate;

    db::Query q(&conexao);
    q.setSql(sqlEmpresa());
    q.open();
    // Without a company nothing else can be filtered, so reading stops here.
    if (q.eof())
        throw std::runtime_error("A sessão não tem uma empresa escolhida (ou a empresa não existe); escolha a empresa "
                                 "e tente de novo.");
    const double empresa = q.field(0).asFloat();
    // Format 'g' with 15 digits prints a whole code such as 1 as "1", with no decimals or
    // exponent.
    d.empresa = QStringLiteral("%1 - %2").arg(QString::number(empresa, 'g', 15), texto(q.field(1)));
    d.julgaPorBanda = numero(q.field(2)) == 1;
    q.close();

    // The chosen lines replace whatever was stored under the key before, and every later statement
    // filters on them. An empty list therefore selects no carcass and no line.
    DeleteClausulaIn(conexao, kChaveLinhas);
    for (double l : linhas)
        InsertClausulaIn(conexao, kChaveLinhas, db::Variant::fromDouble(l));

    q.setSql(sqlLinhas());
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.open();
    for (; !q.eof(); q.next()) {
        d.nomesLinhas[q.field(0).asFloat()] = texto(q.field(1));
        d.linhas << QStringLiteral("%1 - %2").arg(QString::number(q.field(0).asFloat(), 'g', 15), texto(q.field(1)));
    }
    q.close();

    std::vector<plantdb::PhRange> faixas;
    q.setSql(sqlDestinos());
    q.open();
    for (; !q.eof(); q.next()) {
        d.destinos.push_back({texto(q.field(0)), texto(q.field(1))});
        faixas.push_back({opcional(q.field(2)), opcional(q.field(3)), opcional(q.field(4)), opcional(q.field(5))});
    }
    q.close();

    q.setSql(sqlContagem());
    periodo(q, empresa, de, ate);
    q.open();
    // The count only sizes the reservations. Clamping keeps a negative or huge value from
    // reserving nothing useful or too much.
    const long long carcacas = std::clamp<long long>(std::llround(numero(q.field(0))), 0, 10'000'000);
    q.close();

    q.setSql(sqlCarcacas());
    periodo(q, empresa, de, ate);
    q.open();
    // Rows come in any order (a carcass's records are usually together, but no order is asked
    // of the server): the records are kept with their carcass's place, then each carcass is built.
    std::map<QString, QString> sexos; // one copy of each text
    std::vector<bool> graxaria;
    std::vector<Registro> registros;
    std::unordered_map<std::int64_t, std::size_t> lugar;
    d.carcacas.reserve(std::size_t(carcacas));
    graxaria.reserve(std::size_t(carcacas));
    // This room allows about two records per carcass, one per side, plus an eighth more for
    // repeated openings.
    registros.reserve(std::size_t(carcacas) * 2 + std::size_t(carcacas) / 8);
    lugar.reserve(std::size_t(carcacas));
    for (; !q.eof(); q.next()) {
        const auto id = std::int64_t(std::llround(q.field(0).asFloat()));
        std::size_t i = d.carcacas.size();
        // Rows of the same carcass usually arrive together, so the last carcass is tried before
        // the hash lookup.
        if (!d.carcacas.empty() && d.carcacas.back().id == id) {
            i = d.carcacas.size() - 1;
        } else if (const auto it = lugar.find(id); it != lugar.end()) {
            i = it->second;
        } else {
            // A carcass's place is the order of its first row. Its own fields, graxaria included,
            // come from that row only.
            lugar.emplace(id, i);
            CarcacaPh c;
            c.id = id;
            // The floor drops the time of day, leaving the day count of the slaughter.
            c.dia = int(std::floor(q.field(1).asDateTime()));
            c.linha = numero(q.field(2));
            c.pecuarista = numero(q.field(3));
            c.propriedade = numero(q.field(4));
            const QString sexo = texto(q.field(5));
            // The map keeps one stored text for each distinct value, and each carcass takes that
            // text.
            c.sexo = sexos.try_emplace(sexo, sexo).first->second;
            c.denticao = q.field(6).isNull() ? -1 : q.field(6).asInteger();
            graxaria.push_back(numero(q.field(7)) == 1);
            d.carcacas.push_back(std::move(c));
        }
        // The carcass is still kept and counted, with no records, so both its halves stay "sem
        // medição".
        if (q.field(8).isNull())
            continue; // never recorded in a chamber opening
        Registro r;
        r.carcaca = std::uint32_t(i);
        // Any band other than 2, nulls excluded, is taken as side A.
        r.banda = q.field(8).asInteger() == 2 ? 2 : 1;
        r.ph = opcional(q.field(9));
        if (!q.field(10).isNull())
            r.medicao = q.field(10).asDateTime();
        r.aprovada = !q.field(11).isNull() && q.field(11).asString() == u"EX";
        r.item = numero(q.field(12));
        r.abertura = q.field(13).isNull() ? 0.0 : q.field(13).asDateTime();
        r.maturacao = numero(q.field(14)) == 1;
        r.camara = numero(q.field(15));
        r.resfriamento = texto(q.field(16)) == u"C";
        registros.push_back(r);
    }
    // The stable sort groups the records by carcass place and keeps their arrival order inside
    // each carcass. Places run from 0 to n − 1 in order of creation, so one forward walk with k
    // gives each carcass its contiguous run.
    std::stable_sort(registros.begin(), registros.end(),
                     [](const Registro& a, const Registro& b) { return a.carcaca < b.carcaca; });
    Montador montador(d, faixas);
    std::vector<Registro> daCarcaca;
    for (std::size_t i = 0, k = 0; i < d.carcacas.size(); ++i) {
        daCarcaca.clear();
        for (; k < registros.size() && registros[k].carcaca == i; ++k)
            daCarcaca.push_back(registros[k]);
        // A carcass with no records is still closed, with an empty list.
        montador.fecha(d.carcacas[i], graxaria[i], daCarcaca);
    }
    q.close();

    q.setSql(sqlPecuaristas());
    periodo(q, empresa, de, ate);
    q.open();
    for (; !q.eof(); q.next())
        d.pecuaristas[q.field(0).asFloat()] = {numero(q.field(1)), texto(q.field(2))};
    q.close();

    q.setSql(sqlPropriedades());
    periodo(q, empresa, de, ate);
    q.open();
    for (; !q.eof(); q.next())
        d.propriedades[q.field(0).asFloat()] = {texto(q.field(1)), texto(q.field(2)), texto(q.field(3)),
                                                numero(q.field(4))};
    q.close();

    q.setSql(sqlCamaras());
    q.open();
    for (; !q.eof(); q.next())
        d.camaras[q.field(0).asFloat()] = {numero(q.field(1)), texto(q.field(2))};
    q.close();
    return d;
}

} // namespace qualidade
