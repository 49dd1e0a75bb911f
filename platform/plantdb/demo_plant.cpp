// The demo plant generator: a seeded random source, the catalogues (destinations, chambers and
// the rest), and the rows of the slaughter days (one day and the day before, or a period),
// inserted into the plant's schema.
#include "demo_plant.h"

#include "platform/db/role_password.h"
#include "platform/io/atomic_file.h"

#include "schema.h"
#include "rules.h"
#include "settings.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QStringList>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace plantdb {

namespace {

// ---- deterministic random numbers (xoshiro256**, seeded through splitmix64) ----

class Rng {
public:
    // Each of the four state words comes from the seed advanced by a fixed step and then mixed.
    // Equal seeds therefore yield equal sequences, which is what lets --seed reproduce a whole
    // demo database.
    explicit Rng(std::uint64_t seed)
    {
        for (auto& s : m_s) {
            seed += 0x9E3779B97F4A7C15ull;
            std::uint64_t z = seed;
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
            s = z ^ (z >> 31);
        }
    }
    // The result is computed from the second state word before the state is advanced.
    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_s[1] * 5, 7) * 9;
        const std::uint64_t t = m_s[1] << 17;
        m_s[2] ^= m_s[0];
        m_s[3] ^= m_s[1];
        m_s[1] ^= m_s[2];
        m_s[0] ^= m_s[3];
        m_s[2] ^= t;
        m_s[3] = rotl(m_s[3], 45);
        return result;
    }
    // The top 53 bits are scaled by 2^-53, giving evenly spaced doubles in [0, 1).
    double uniform() { return double(next() >> 11) * 0x1.0p-53; } // [0, 1)
    double uniform(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    // Takes next() modulo the width of the range. For example, range(10, 99) adds 10 to a value
    // from 0 to 89. Requires hi >= lo.
    int range(int lo, int hi) { return lo + int(next() % std::uint64_t(hi - lo + 1)); } // [lo, hi]
    bool chance(double p) { return uniform() < p; }
    // Uses the Box–Muller cosine branch. u1 is drawn again while it is 0 because log(0) is
    // infinite, so each call uses at least two draws.
    double normal(double mean, double sd)
    {
        double u1 = uniform();
        while (u1 <= 0.0)
            u1 = uniform();
        const double u2 = uniform();
        return mean + sd * std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
    }
    // `v` must hold at least one element.
    template <class T> const T& pick(const std::vector<T>& v) { return v[std::size_t(range(0, int(v.size()) - 1))]; }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t m_s[4];
};

// ---- inserting rows ----

using Value = std::variant<std::monostate, long long, double, QString, QByteArray>;
// The monostate alternative is bound as SQL NULL.
const Value kNull{};

Value num(long long v) { return Value{v}; }
Value dbl(double v) { return Value{v}; }
Value txt(const QString& v) { return Value{v}; }
Value txt(const char* v) { return Value{QString::fromUtf8(v)}; }
// An empty optional becomes NULL, and a present one becomes its value.
template <class T> Value opt(const std::optional<T>& v) { return v ? Value{*v} : kNull; }

// One prepared INSERT is reused for every row of a table. Table and column names go into the SQL
// text; only the values are bound.
class Insert {
public:
    Insert(sqlite3* db, const std::string& table, const std::vector<std::string>& columns) : m_db(db)
    {
        std::string sql = "INSERT INTO " + table + " (";
        std::string marks;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + columns[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &m_st, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        m_columns = int(columns.size());
    }
    ~Insert() { sqlite3_finalize(m_st); }
    Insert(const Insert&) = delete;
    Insert& operator=(const Insert&) = delete;

    // The values must come in the constructor's column order and number. Each alternative is bound
    // by its type: integer, real, UTF-8 text, blob, or NULL.
    void operator()(const std::vector<Value>& values)
    {
        if (int(values.size()) != m_columns)
            throw std::logic_error("insert: wrong number of values");
        for (int i = 0; i < m_columns; ++i) {
            const Value& v = values[std::size_t(i)];
            if (const auto* n = std::get_if<long long>(&v))
                sqlite3_bind_int64(m_st, i + 1, *n);
            else if (const auto* d = std::get_if<double>(&v))
                sqlite3_bind_double(m_st, i + 1, *d);
            else if (const auto* s = std::get_if<QString>(&v)) {
                // `u` ends with this branch, so SQLITE_TRANSIENT makes SQLite take its own copy
                // before the step.
                const QByteArray u = s->toUtf8();
                sqlite3_bind_text(m_st, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            } else if (const auto* b = std::get_if<QByteArray>(&v))
                sqlite3_bind_blob(m_st, i + 1, b->constData(), int(b->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(m_st, i + 1);
        }
        // The statement is reset before the result is checked. It is therefore ready for the next
        // row even when this one failed.
        const int rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        if (rc != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(m_db));
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    int m_columns = 0;
};

// Dates and date-times share one text form, so both compare and sort the same way as strings.
QString iso(const QDateTime& dt) { return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString iso(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"); }
// Uses UTC, so adding seconds across a day never meets a daylight-saving change.
QDateTime at(const QDate& d, int hour, int minute) { return QDateTime(d, QTime(hour, minute), Qt::UTC); }
// Rounds to two decimals, e.g. 5.678 becomes 568 / 100 = 5.68.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// ---- catalogues ----

struct Destination {
    long long id;
    const char* sigla;
    const char* descricao;
    const char* classe; // null: no traceability class
    // A missing bound leaves that side of the pH range open. The "Mat" pair applies to maturation
    // openings.
    std::optional<double> minimo, limite, minimoMat, limiteMat;
    const char* tipo;
    int ativo;
    int prioridade;
    // The weights below add up to 100, so each is the percentage of lots drawn for that
    // destination. A weight of 0 is never drawn.
    int lotWeight; // share of the lots sent to it
    PhRange range() const { return {minimo, limite, minimoMat, limiteMat}; }
};

// The list is in id order, and bestDestination takes the first match, so reordering it changes
// where nonconforming halves go.
const std::vector<Destination>& destinations()
{
    using O = std::optional<double>;
    static const std::vector<Destination> d = {
        {1, "UE", "UNIÃO EUROPEIA", "E", 5.5, 5.8, 5.5, 6.0, "P", 1, 1, 28},
        {2, "HIL", "COTA HILTON", "H", 5.5, 5.8, 5.5, 5.9, "P", 1, 2, 8},
        {3, "EUA", "ESTADOS UNIDOS", "U", O{}, 5.9, O{}, 6.1, "P", 1, 3, 10},
        {4, "CHI", "CHINA", "C", O{}, 6.0, O{}, O{}, "P", 1, 4, 24},
        {5, "CHL", "CHILE", "L", 5.4, 5.9, O{}, O{}, "P", 1, 5, 8},
        {6, "ARA", "ARÁBIA SAUDITA (HALAL)", "A", O{}, 6.2, O{}, O{}, "P", 1, 6, 6},
        {7, "RUS", "RÚSSIA", "R", O{}, 6.4, O{}, O{}, "P", 1, 7, 4},
        {8, "IRA", "IRÃ", "I", O{}, 6.0, O{}, O{}, "P", 0, 8, 0},
        {9, "MI", "MERCADO INTERNO", nullptr, O{}, O{}, O{}, O{}, "P", 1, 9, 12},
        {10, "CONS", "CONSERVA / INDUSTRIALIZAÇÃO", nullptr, O{}, O{}, O{}, O{}, "I", 1, 80, 0},
        {11, "GRX", "GRAXARIA", nullptr, O{}, O{}, O{}, O{}, "G", 1, 90, 0},
    };
    return d;
}

// A linear search that throws logic_error for an id absent from destinations().
const Destination& destinationById(long long id)
{
    for (const auto& d : destinations())
        if (d.id == id)
            return d;
    throw std::logic_error("unknown destination");
}

struct Reason {
    int codigo;
    const char* descricao;
    const char* ponto;
};

// The codes recorded as anomalies come from this table. For example, 1 is a pH above the limit, 10
// is DFD meat, 9 is an unreadable identification and 6 is an abscess.
const std::vector<Reason>& reasons()
{
    static const std::vector<Reason> r = {
        {1, "PH ACIMA DO LIMITE", "PH"},
        {2, "HEMATOMA", "TOALETE"},
        {3, "CONTUSÃO", "TOALETE"},
        {4, "CONTAMINAÇÃO FECAL", "TOALETE"},
        {5, "CONTAMINAÇÃO POR CONTEÚDO RUMINAL", "TOALETE"},
        {6, "ABSCESSO", "DIF"},
        {7, "FRATURA", "DIF"},
        {8, "FALHA NA REFRIGERAÇÃO", "PH"},
        {9, "IDENTIFICAÇÃO ILEGÍVEL", "PH"},
        {10, "CARNE DFD (ESCURA, FIRME E SECA)", "PH"},
        {11, "LESÃO DE VACINA", "TOALETE"},
        {12, "AUSÊNCIA DE RASTREABILIDADE", "PH"},
    };
    return r;
}

// One of these is the rejection reason of a carcass sent to rendering.
const std::vector<const char*> kRenderingReasons = {"GRAXARIA - TUBERCULOSE", "GRAXARIA - CISTICERCOSE GENERALIZADA",
                                                    "GRAXARIA - CONTAMINAÇÃO GENERALIZADA", "GRAXARIA - CAQUEXIA"};

const std::vector<const char*> kEmployees = {
    "JOÃO BATISTA DA SILVA", "MARIA APARECIDA SOUZA",     "CARLOS EDUARDO PEREIRA", "ANA PAULA RODRIGUES",
    "JOSÉ ROBERTO ALVES",    "FRANCISCO DAS CHAGAS LIMA", "LUCIANA FERREIRA COSTA", "ANTÔNIO CARLOS GOMES"};

const std::vector<QString> kFirstNames = {
    "JOSÉ",   "ANTÔNIO",   "JOÃO",    "FRANCISCO", "CARLOS",  "PAULO",  "PEDRO",   "LUIZ",   "MARCOS",    "GABRIEL",
    "RAFAEL", "DANIEL",    "MARCELO", "BRUNO",     "EDUARDO", "FELIPE", "RODRIGO", "MANOEL", "SEBASTIÃO", "MARIA",
    "ANA",    "FRANCISCA", "ANTÔNIA", "ADRIANA",   "JULIANA", "VALDIR", "OSMAR",   "GERALDO"};

const std::vector<QString> kSurnames = {
    "SILVA",   "SANTOS",  "OLIVEIRA", "SOUZA",   "RODRIGUES",  "FERREIRA",  "ALVES",   "PEREIRA", "LIMA",
    "GOMES",   "COSTA",   "RIBEIRO",  "MARTINS", "CARVALHO",   "ALMEIDA",   "LOPES",   "SOARES",  "FERNANDES",
    "VIEIRA",  "BARBOSA", "ROCHA",    "DIAS",    "NASCIMENTO", "ANDRADE",   "MOREIRA", "NUNES",   "MARQUES",
    "MACHADO", "MENDES",  "FREITAS",  "CARDOSO", "RAMOS",      "GONÇALVES", "SANTANA", "TEIXEIRA"};

const std::vector<QString> kFarms = {"SANTA FÉ",   "BOA VISTA",    "SÃO JOSÉ",       "SANTA LUZIA",   "PRIMAVERA",
                                     "ESPERANÇA",  "TRÊS IRMÃOS",  "BOA ESPERANÇA",  "SANTA MARIA",   "RECANTO VERDE",
                                     "ÁGUA LIMPA", "PONTAL",       "SERRA AZUL",     "SÃO FRANCISCO", "BELA VISTA",
                                     "ALVORADA",   "CAMPO ALEGRE", "RIO DAS MORTES", "CÓRREGO FUNDO", "PALMEIRAS"};

const std::vector<std::pair<QString, QString>> kTowns = {
    {"Barra do Garças", "MT"}, {"Água Boa", "MT"},   {"Nova Xavantina", "MT"}, {"Aragarças", "GO"}, {"Rio Verde", "GO"},
    {"Campo Grande", "MS"},    {"Aquidauana", "MS"}, {"Coxim", "MS"},          {"Jataí", "GO"},     {"Canarana", "MT"}};

// One row of each company-level table built in catalogues().
struct Company {
    int codigo;
    const char* razao;
    const char* fantasia;
    const char* cnpj;
    const char* sif;
    const char* cidade;
    const char* uf;
    bool visible;                // granted to every account
    int logo;                    // 0 none, 1 with the 8-byte prefix, 2 plain BMP
    std::optional<int> porBanda; // PARAMETROS row: UTILIZA_DESCLASSIFICACAO_BANDA, none: no row
    int dataEmissao;
    const char* observacao;
};

// Slaughter days are built only for companies 1 and 2. Company 3 gets catalogue rows only: no
// PUBLIC grant, no logo and no PARAMETROS row.
const std::vector<Company> kCompanies = {
    {1, "FRIGORÍFICO VALE DO ARAGUAIA S.A.", "VALE DO ARAGUAIA", "12.345.678/0001-90", "2543", "Barra do Garças", "MT",
     true, 1, 0, 1, "Medir o pH entre 24 e 48 horas após o abate, no músculo Longissimus dorsi."},
    {2, "FRIGORÍFICO CAMPO GRANDE LTDA.", "FRIGOCAMPO", "23.456.789/0001-01", "4121", "Campo Grande", "MS", true, 2, 1,
     0, "pH avaliado por banda; bandas fora da faixa seguem para o mercado interno."},
    {3, "FRIGORÍFICO SERRA DOURADA LTDA.", "SERRA DOURADA", "34.567.890/0001-12", "3307", "Goiânia", "GO", false, 0,
     std::nullopt, 1, nullptr},
};

// A copy of each chamber row inserted, kept so that line() can choose the chambers of a company
// without querying the database.
struct Chamber {
    long long id;
    int company;
    bool active;
    char type;
};

// ---- the plant ----

class Builder {
public:
    // Every random value of the plant comes from m_rng, in call order. Adding or removing a draw
    // anywhere changes every later row produced for the same seed.
    Builder(sqlite3* db, const DemoOptions& o) : m_db(db), m_opt(o), m_rng(o.seed) { }

    // The catalogues come first because the day rows refer to their lines, chambers, destinations,
    // raisers and employees.
    DemoSummary run()
    {
        m_summary.date = m_opt.date;
        catalogues();
        if (m_opt.days > 0) {
            // a period: the days alternate between the two halves of the chambers, as one day's
            // chambers are still full the next
            for (int i = 0; i < m_opt.days; ++i) {
                // With days = 3 the dates run from date-2 to date, with `previous` set to false,
                // true, false. The last day therefore always uses the first half of the chambers.
                m_dayIndex = i;
                day(m_opt.date.addDays(i - (m_opt.days - 1)), m_opt.heads, (m_opt.days - 1 - i) % 2 == 1);
            }
            return m_summary;
        }
        // Without a period, the day before gets a tenth of the heads but never fewer than 10. For
        // example, 500 heads give 50.
        const int prevHeads = std::max(10, m_opt.heads / 10);
        // dayOfWeek() 1 is Monday, whose previous working day is the Friday three days back. Any
        // other day, Sunday included, steps back one day.
        const QDate prev = m_opt.date.addDays(m_opt.date.dayOfWeek() == 1 ? -3 : -1); // the last working day
        day(prev, prevHeads, true);
        day(m_opt.date, m_opt.heads, false);
        return m_summary;
    }

private:
    // Rows are inserted parent before child, so the foreign keys of each row already have their
    // targets.
    void catalogues()
    {
        Insert empresa(m_db, "TAVRO_FIS__EMPRESA",
                       {"CODIGO_EMPRESA", "RAZAO_SOCIAL", "NOME_FANTASIA", "CNPJ", "SIF", "CIDADE", "UF", "LOGOTIPO"});
        Insert permissao(m_db, "TAVRO__USUARIO_EMPRESA", {"USUARIO", "CODIGO_EMPRESA"});
        Insert parametros(
            m_db, "TAVRO_PEC__PARAMETROS",
            {"CODIGO_EMPRESA", "UTILIZA_DESCLASSIFICACAO_BANDA", "DATA_EMISSAO_RELATORIO", "OBSERVACAO_CHECAGEM_PH"});
        for (const Company& c : kCompanies) {
            Value logo = kNull;
            if (c.logo == 1)
                logo = withLogoPrefix(demoLogoBmp(c.codigo));
            else if (c.logo == 2)
                logo = demoLogoBmp(c.codigo);
            empresa({num(c.codigo), txt(c.razao), txt(c.fantasia), txt(c.cnpj), txt(c.sif), txt(c.cidade), txt(c.uf),
                     logo});
            // The owner account is granted every company, and PUBLIC only the visible ones.
            permissao({txt(kOwnerAccount), num(c.codigo)});
            if (c.visible)
                permissao({txt("PUBLIC"), num(c.codigo)});
            if (c.porBanda)
                parametros(
                    {num(c.codigo), num(*c.porBanda), num(c.dataEmissao), c.observacao ? txt(c.observacao) : kNull});
            ++m_summary.companies;
        }

        // production lines: process type "M" is slaughter; one of another type, one inactive
        Insert linha(
            m_db, "TAVRO_PCP__LINHA_PRODUCAO",
            {"ID_LINHA_PRODUCAO", "CODIGO_EMPRESA", "DESCRICAO", "ATIVA", "TIPO_PROCESSO", "SIF", "LOCAL_PRODUCAO"});
        linha({num(11), num(1), txt("ABATE DE BOVINOS - BARRA DO GARÇAS"), num(1), txt("M"), txt("2543"),
               txt("Barra do Garças - MT")});
        linha({num(12), num(1), txt("DESOSSA"), num(1), txt("D"), txt("2543"), txt("Barra do Garças - MT")});
        linha({num(13), num(1), txt("ABATE DE BOVINOS - BARRA DO GARÇAS - LINHA 2"), num(0), txt("M"), txt("2543"),
               kNull});
        linha({num(21), num(2), txt("ABATE DE BOVINOS - CAMPO GRANDE"), num(1), txt("M"), kNull, kNull});
        linha({num(22), num(2), txt("MIÚDOS"), num(1), txt("D"), kNull, kNull});
        linha({num(31), num(3), txt("ABATE DE BOVINOS - GOIÂNIA"), num(1), txt("M"), txt("3307"), txt("Goiânia - GO")});

        // chambers: cooling chambers (type "C"), some inactive, tunnels and a store of another type
        Insert camara(
            m_db, "TAVRO_MAT__CAMARA",
            {"ID_CAMARA", "CODIGO_CAMARA", "NUMERO_CAMARA", "DESCRICAO", "ATIVO", "TIPO_CAMARA", "CAPACIDADE_CABECAS"});
        Insert almox(m_db, "TAVRO_MAT__ALMOXARIFADO", {"CODIGO_ALMOXARIFADO", "CODIGO_EMPRESA", "DESCRICAO", "ATIVO"});
        Insert endereco(m_db, "TAVRO_MAT__ENDERECO_ALMOXARIFADO",
                        {"ID_ENDERECO_ALMOXARIFADO", "CODIGO_ALMOXARIFADO", "ID_CAMARA", "DESCRICAO"});
        // Both counters run across companies, so chamber and address ids are unique over the whole
        // plant.
        long long idCamara = 1, idEndereco = 1;
        struct Plan {
            int company, cooling, inactive, tunnels, stores;
        };
        // Company 1 gets 17 chambers with ids 1 to 17 (12 active cooling, 2 inactive, 2 tunnels, 1
        // store). Company 2 gets 11 (ids 18 to 28), and company 3 gets 3 (ids 29 to 31).
        for (const Plan& p : {Plan{1, 12, 2, 2, 1}, Plan{2, 9, 1, 1, 0}, Plan{3, 3, 0, 0, 0}}) {
            const int store = p.company * 10;
            almox({num(store), num(p.company), txt("ALMOXARIFADO CÂMARAS FRIAS"), num(1)});
            int n = 0;
            auto add = [&](char type, bool active, const QString& descricao) {
                ++n;
                // NUMERO_CAMARA is the two-digit count within the company, and CODIGO_CAMARA adds
                // company × 100. For example, company 1's second chamber is "02" with code 102.
                const QString numero = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
                camara({num(idCamara), num(p.company * 100 + n), txt(numero), txt(descricao), num(active ? 1 : 0),
                        txt(QString(QLatin1Char(type))), num(type == 'C' ? 400 : 120)});
                endereco({num(idEndereco++), num(store), num(idCamara), txt(QStringLiteral("CÂMARA ") + numero)});
                m_chambers.push_back({idCamara++, p.company, active, type});
            };
            for (int i = 1; i <= p.cooling; ++i)
                add('C', true, QStringLiteral("RESFRIAMENTO DE CARCAÇAS %1").arg(i, 2, 10, QLatin1Char('0')));
            for (int i = 1; i <= p.inactive; ++i)
                add('C', false, QStringLiteral("RESFRIAMENTO DE CARCAÇAS (DESATIVADA)"));
            for (int i = 1; i <= p.tunnels; ++i)
                add('T', true, QStringLiteral("TÚNEL DE CONGELAMENTO %1").arg(i, 2, 10, QLatin1Char('0')));
            for (int i = 1; i <= p.stores; ++i)
                add('E', true, QStringLiteral("ESTOCAGEM DE PRODUTO ACABADO"));
            if (p.company == 1) {
                almox({num(11), num(1), txt("ALMOXARIFADO GERAL"), num(1)});
                // Shelf addresses with no chamber, in a store of their own.
                endereco({num(idEndereco++), num(11), kNull, txt("PRATELEIRA A-01")});
                endereco({num(idEndereco++), num(11), kNull, txt("PRATELEIRA A-02")});
            }
        }

        Insert destino(m_db, "TAVRO_PEC__DESTINO_ABATE",
                       {"ID_DESTINO_ABATE", "SIGLA", "DESCRICAO", "CLASSIFICACAO_RASTREABILIDADE", "MINIMO_PH",
                        "LIMITE_PH", "MINIMO_PH_MATURADO", "LIMITE_PH_MATURADO", "TIPO_DESTINO", "ATIVO",
                        "PRIORIDADE"});
        for (const Destination& d : destinations())
            destino({num(d.id), txt(d.sigla), txt(d.descricao), d.classe ? txt(d.classe) : kNull, opt(d.minimo),
                     opt(d.limite), opt(d.minimoMat), opt(d.limiteMat), txt(d.tipo), num(d.ativo), num(d.prioridade)});

        Insert motivo(m_db, "TAVRO_PEC__MOTIVO_DESCLASSIFICACAO", {"CODIGO", "DESCRICAO", "PONTO_CONTROLE"});
        for (const Reason& r : reasons())
            motivo({num(r.codigo), txt(r.descricao), txt(r.ponto)});

        // persons: employees, then cattle raisers with their farms
        Insert entidade(m_db, "TAVRO_VEN__ENTIDADE",
                        {"ID_ENTIDADE", "CODIGO_ENTIDADE", "NOME", "TIPO_PESSOA", "CPF_CNPJ"});
        Insert propriedade(m_db, "TAVRO_PEC__PROPRIEDADE_RURAL",
                           {"ID_PROPRIEDADE_RURAL", "ID_ENTIDADE_PROPRIETARIO", "NOME", "MUNICIPIO", "UF"});
        long long idEntidade = 1000;
        for (const char* nome : kEmployees) {
            // Employees get ids 1000 to 1007 and codes 500 to 507.
            entidade({num(idEntidade), num(500 + idEntidade - 1000), txt(nome), txt("F"), txt(cpf())});
            m_employees.push_back(idEntidade++);
        }
        long long idPropriedade = 1;
        for (int i = 0; i < 40; ++i) {
            QString nome;
            // i = 8, 17, 26 and 35 become legal persons ("J"), so four of the 40 raisers are
            // companies.
            if (i % 9 == 8)
                nome = QStringLiteral("AGROPECUÁRIA ") + m_rng.pick(kSurnames) + QStringLiteral(" LTDA.");
            else
                nome = m_rng.pick(kFirstNames) + u' ' + m_rng.pick(kSurnames) + u' ' + m_rng.pick(kSurnames);
            entidade({num(idEntidade), num(20000 + i), txt(nome), txt(i % 9 == 8 ? "J" : "F"), txt(cpf())});
            Raiser r{idEntidade, {}};
            // About 30% of raisers own two farms, and each farm gets an id of its own.
            const int farms = m_rng.chance(0.3) ? 2 : 1;
            for (int f = 0; f < farms; ++f) {
                const auto& town = m_rng.pick(kTowns);
                propriedade({num(idPropriedade), num(idEntidade), txt(QStringLiteral("FAZENDA ") + m_rng.pick(kFarms)),
                             txt(town.first), txt(town.second)});
                r.farms.push_back(idPropriedade++);
            }
            // The position in m_raisers is the raiser index that dfdRisk() reads.
            m_raisers.push_back(r);
            ++idEntidade;
        }
    }

    // Three groups of 100 to 999 and a two-digit tail.
    QString cpf()
    {
        return QStringLiteral("%1.%2.%3-%4")
            .arg(m_rng.range(100, 999))
            .arg(m_rng.range(100, 999))
            .arg(m_rng.range(100, 999))
            .arg(m_rng.range(10, 99));
    }

    long long pickDestinationForLot()
    {
        int total = 0;
        for (const auto& d : destinations())
            total += d.lotWeight;
        // For example, r = 40 leaves 12 after UE and 4 after HIL, then goes below 0 at EUA, so id
        // 3 is chosen.
        int r = m_rng.range(1, total);
        for (const auto& d : destinations()) {
            r -= d.lotWeight;
            if (r <= 0)
                return d.id;
        }
        // Reached only if the loop finds nothing; 9 is the home market.
        return 9;
    }

    // The destination a half (or a carcass) is moved to when its pH does not suit its lot's:
    // the first active destination of type "P" with a traceability class whose range it meets,
    // else the home market.
    static long long bestDestination(double ph, bool maturacao)
    {
        for (const auto& d : destinations())
            if (d.ativo && std::string(d.tipo) == "P" && d.classe && phConforms(d.range(), ph, maturacao))
                return d.id;
        return 9;
    }

    // How much likelier than usual the cattle of a raiser are to end at a high pH on the
    // current day of a period: a few raisers steadily worse, one worsening from the first day to
    // the last, and a day or two when every carcass of the plant is at risk (a chilling fault).
    // 1 outside a period.
    double dfdRisk(std::size_t raiser) const
    {
        // Reads m_dayIndex, so the result depends on which day of the period is being built.
        if (m_opt.days <= 0)
            return 1.0;
        const int n = m_opt.days;
        const double progress = n > 1 ? double(m_dayIndex) / double(n - 1) : 1.0;
        double risk = 1.0;
        if (raiser == 3 || raiser == 11 || raiser == 27)
            risk = 3.0;
        else if (raiser == 19)
            risk = 1.0 + 4.0 * progress;
        // For example, with 10 days, day index 6 (2·10/3) triples the risk and day index 2 (10/4)
        // multiplies it by 2.2.
        if (n >= 3 && m_dayIndex == (2 * n) / 3)
            risk *= 3.0;
        else if (n >= 8 && m_dayIndex == n / 4)
            risk *= 2.2;
        return risk;
    }

    double drawPh(double risk = 1.0)
    {
        const double u = m_rng.uniform();
        double ph;
        // The default split puts 86% of halves in the usual range, 11% in 5.90 to 6.20 and 3%
        // above 6.20.
        double normal = 0.86, high = 0.97;
        if (risk != 1.0) {
            // The same split as the default, scaled by risk. For example, risk 3 gives share 0.42,
            // so normal = 0.58 and high = 1 − 0.09 = 0.91; risk 1 would give back 0.86 and 0.97.
            // The cap keeps at least 10% in the usual range.
            const double share = std::min(0.9, 0.14 * risk); // halves outside the usual range
            normal = 1.0 - share;
            high = 1.0 - share * 3.0 / 14.0;
        }
        if (u < normal)
            ph = std::clamp(m_rng.normal(5.70, 0.09), 5.40, 5.98);
        else if (u < high)
            ph = m_rng.uniform(5.90, 6.20);
        else
            ph = m_rng.uniform(6.20, 6.85); // dark, firm and dry meat
        return round2(ph);
    }

    void day(const QDate& date, int heads, bool previous)
    {
        const int first = int(std::lround(heads * 0.6));
        line(date, 1, 11, first, previous);
        line(date, 2, 21, heads - first, previous);
    }

    struct Raiser {
        long long id;
        std::vector<long long> farms;
    };
    // `sequencia` counts from 1 within one line and day. `risk` is copied from the lot's purchase
    // order.
    struct Lot {
        long long id;
        int sequencia;
        int size;
        long long destino;
        long long ordem;
        double risk;
    };
    // Keeps what the carcass rows of one chamber opening need: its maturation flag, its employee
    // and its pH collection window.
    struct Opening {
        long long id;
        bool maturacao;
        std::optional<long long> employee;
        QDateTime coletaInicio, coletaFim;
    };

    // Builds one line's day: purchase orders and lots, then chamber openings, then each carcass
    // with its typing, its halves and its anomalies.
    void line(const QDate& date, int company, long long idLinha, int heads, bool previous)
    {
        // Reached when day() leaves a line no heads.
        if (heads <= 0)
            return;
        // Per-side judging belongs to company 2, whose PARAMETROS row sets it to 1.
        const bool porBanda = company == 2;

        // lots and their purchase orders
        std::vector<Lot> lots;
        struct Order {
            long long id;
            long long raiser;
            long long farm;
            int heads;
            double risk;
        };
        std::vector<Order> orders;
        int remaining = heads;
        while (remaining > 0) {
            int size = std::clamp(int(std::lround(m_rng.normal(38, 12))), 12, 80);
            // The last lot takes the rest rather than leave fewer than 8 heads. For example, with
            // 45 remaining and a draw of 40, the lot takes all 45.
            if (size > remaining || remaining - size < 8)
                size = remaining;
            // One lot in five, after the first, joins the previous lot's order instead of opening
            // a new one.
            if (orders.empty() || !m_rng.chance(0.2)) {
                const Raiser& r = m_rng.pick(m_raisers);
                orders.push_back(
                    {m_nextOrder++, r.id, m_rng.pick(r.farms), 0, dfdRisk(std::size_t(&r - m_raisers.data()))});
            }
            orders.back().heads += size;
            lots.push_back({m_nextLot++, int(lots.size()) + 1, size, pickDestinationForLot(), orders.back().id,
                            orders.back().risk});
            remaining -= size;
        }
        Insert ordem(m_db, "TAVRO_PEC__ORDEM_COMPRA_GADO",
                     {"ID_ORDEM_COMPRA_GADO", "CODIGO_EMPRESA", "NUMERO_ORDEM", "DATA_ORDEM", "ID_ENTIDADE_PECUARISTA",
                      "ID_PROPRIEDADE_RURAL", "QUANTIDADE_CABECAS"});
        for (const Order& o : orders)
            ordem({num(o.id), num(company), num(24000 + o.id), txt(iso(date.addDays(-m_rng.range(2, 12)))),
                   num(o.raiser), num(o.farm), num(o.heads)});
        Insert lote(m_db, "TAVRO_PEC__LOTE_ABATE",
                    {"ID_LOTE_ABATE", "CODIGO_EMPRESA", "SEQUENCIA", "DATA", "ID_LINHA_PRODUCAO", "ID_DESTINO_ABATE",
                     "ID_ORDEM_COMPRA_GADO", "QUANTIDADE_CABECAS"});
        for (const Lot& l : lots)
            lote({num(l.id), num(company), num(l.sequencia), txt(iso(date)), num(idLinha), num(l.destino), num(l.ordem),
                  num(l.size)});

        // chamber openings: cooling chambers filled in turn, the last animals of the day to a tunnel
        std::vector<const Chamber*> cooling, tunnels;
        // `tunnels` collects every active chamber that is not cooling. Tunnels are added before
        // stores, so front() is a tunnel.
        for (const Chamber& c : m_chambers) {
            if (c.company != company || !c.active)
                continue;
            (c.type == 'C' ? cooling : tunnels).push_back(&c);
        }
        // For example, 600 heads send 12 to a tunnel, leaving 588. That gives ceil(588 / 150) = 4
        // chambers of ceil(588 / 4) = 147 heads each, the last one possibly holding fewer.
        const int toTunnel = (heads >= 50 && !tunnels.empty()) ? std::min(40, heads / 50) : 0;
        const int toCooling = heads - toTunnel;
        const int used = std::clamp(int(std::ceil(toCooling / 150.0)), 1, int(cooling.size()));
        const int capacity = int(std::ceil(double(toCooling) / used));
        // On a previous day company 1 starts at cooling chamber 6, and company 2 at chamber 4.
        const std::size_t offset = previous ? cooling.size() / 2 : 0; // yesterday's chambers are still full

        Insert insertOpening(m_db, "TAVRO_PEC__HISTORICO_ABERTURA_CAMARA",
                             {"ID_HISTORICO_ABERTURA_CAMARA", "ID_LINHA_PRODUCAO", "ID_CAMARA",
                              "ID_ENTIDADE_FUNCIONARIO", "DATA_ABATE", "DATA_ABERTURA_CAMARA", "DATA_FECHAMENTO_CAMARA",
                              "MATURACAO", "DATA_INICIO_COLETA", "DATA_FIM_COLETA"});
        const QDateTime dayStart = at(date, 6, 0);
        const double secondsPerHead = 3600.0 / 110.0; // about 110 heads an hour
        std::vector<Opening> openings;
        auto open = [&](const Chamber& c, int firstHead, int count, bool maturacao, bool withEmployee) {
            // Opens 40 minutes after the first head of the chamber is slaughtered, counted in
            // whole minutes. For example, head 147 is 80 minutes after 06:00, so the chamber opens
            // at 08:00.
            const QDateTime abertura = dayStart.addSecs(qint64(firstHead * secondsPerHead / 60) * 60 + 40 * 60);
            // Maturation chambers stay closed 40 to 60 hours, and the others 20 to 30 hours.
            const double hours =
                maturacao ? std::clamp(m_rng.normal(48, 4), 40.0, 60.0) : std::clamp(m_rng.normal(24, 2), 20.0, 30.0);
            const QDateTime fechamento = abertura.addSecs(qint64(hours * 60) * 60);
            // Collection starts 90 to 180 minutes before closing. It lasts at least 20 minutes,
            // plus about one minute per 8 heads and a random extra of up to 20.
            const QDateTime inicio = fechamento.addSecs(-qint64(m_rng.range(90, 180)) * 60);
            const QDateTime fim = inicio.addSecs(qint64(std::max(20, count / 8 + m_rng.range(0, 20))) * 60);
            Opening o{m_nextOpening++, maturacao, std::nullopt, inicio, fim};
            if (withEmployee)
                o.employee = m_rng.pick(m_employees);
            insertOpening({num(o.id), num(idLinha), num(c.id), opt(o.employee), txt(iso(date)), txt(iso(abertura)),
                           txt(iso(fechamento)), num(maturacao ? 1 : 0), txt(iso(inicio)), txt(iso(fim))});
            openings.push_back(o);
            ++m_summary.chamberOpenings;
        };
        for (int j = 0; j < used; ++j) {
            // With two or more chambers, the first is never maturation and the second always is;
            // the rest, or a single chamber, are maturation 35% of the time. The last of several
            // chambers has no employee; the others lack one 10% of the time.
            const bool maturacao = used >= 2 && j < 2 ? j == 1 : m_rng.chance(0.35);
            const bool employee = !(used >= 2 && j == used - 1) && !m_rng.chance(0.1);
            const int firstHead = j * capacity;
            // The index wraps, so more chambers used than exist past the offset start again from
            // the first.
            open(*cooling[(offset + std::size_t(j)) % cooling.size()], firstHead,
                 std::min(capacity, toCooling - firstHead), maturacao, employee);
        }
        if (toTunnel > 0)
            open(*tunnels.front(), toCooling, toTunnel, false, true);

        // carcasses and their halves
        Insert dia(m_db, "TAVRO_PEC__DIA", {"ID_DIA", "NUMERO_DIA", "DATA_EMISSAO"});
        Insert tipificacao(
            m_db, "TAVRO_PEC__TIPIFICACAO_GADO",
            {"ID_TIPIFICACAO_GADO", "SEXO", "DENTICAO", "ACABAMENTO", "GRAXARIA", "MOTIVO_DESCLASSIFICACAO"});
        Insert registro(m_db, "TAVRO_PEC__REGISTRO_ABATE",
                        {"ID_REGISTRO_ABATE", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO", "DATA_ABATE", "ID_LOTE_ABATE",
                         "ID_DIA", "NUMERO_BRINCO", "SEQUENCIA_ABATE", "RESULTADO_CLASSIFICACAO", "ID_TIPIFICACAO",
                         "PROCEDENCIA_PH", "PROCEDENCIA_PH_B", "PESO_BANDA_A", "PESO_BANDA_B"});
        Insert item(m_db, "TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM",
                    {"ID_HISTORICO_ABERTURA_CAMARA_ITEM", "ID_HISTORICO_ABERTURA_CAMARA", "ID_REGISTRO_ABATE", "BANDA",
                     "VALOR_PH", "RESULTADO_CLASSIFICACAO", "ID_DESTINO_ABATE", "DATA_MEDICAO_PH"});
        Insert anomalia(m_db, "TAVRO_PEC__HISTORICO_ANOMALIA",
                        {"ID_HISTORICO_ANOMALIA", "ID_REGISTRO_ABATE", "BANDA", "PONTO_CONTROLE", "CODIGO_MOTIVO",
                         "ID_HISTORICO_ABERTURA_CAMARA", "ID_ENTIDADE_FUNCIONARIO", "DATA_REGISTRO", "OBSERVACAO"});

        // For example, 90 heads send carcass 30 to rendering. Below 30 heads, only the random 0.4%
        // can.
        const int renderingAt = heads >= 30 ? heads / 3 : -1; // at least one carcass to rendering per line-day
        std::size_t lotIndex = 0;
        int inLot = 0;
        for (int i = 0; i < heads; ++i) {
            // Moves to the next lot once the current one has all its heads. Lot sizes add up to
            // `heads`, so lotIndex stays in range.
            if (inLot == lots[lotIndex].size) {
                ++lotIndex;
                inLot = 0;
            }
            ++inLot;
            const Lot& lot = lots[lotIndex];
            // With capacity 147, carcass 300 goes to opening 2. Carcasses from toCooling onward go
            // to the tunnel opening.
            const int openingIndex = i < toCooling ? std::min(i / capacity, used - 1) : used;
            const Opening& op = openings[std::size_t(openingIndex)];
            const long long id = m_nextCarcass++;
            // Slaughter times are spaced by secondsPerHead from 06:00.
            const QDateTime abate = dayStart.addSecs(qint64(i * secondsPerHead));

            std::optional<long long> idDia;
            if (m_rng.chance(0.9)) {
                idDia = m_nextDia++;
                // The random part stays below the step of 37, so different idDia values never
                // share a number.
                const long long numero = 105350000000000LL + *idDia * 37 + m_rng.range(0, 36);
                // The DIA row is dated 30 to 400 days before slaughter.
                dia({num(*idDia), txt(QString::number(numero)), txt(iso(date.addDays(-m_rng.range(30, 400))))});
            }

            const bool rendering = i == renderingAt || m_rng.chance(0.004);
            // The typing row takes the carcass id, which the slaughter record later gives as its
            // ID_TIPIFICACAO.
            tipificacao({num(id), txt(m_rng.chance(0.7) ? "M" : "F"), num(m_rng.range(0, 4)), num(m_rng.range(1, 5)),
                         num(rendering ? 1 : 0), rendering ? txt(m_rng.pick(kRenderingReasons)) : kNull});

            std::optional<QString> resultado;
            const double u = m_rng.uniform();
            // Apart from rendering ("CD"), about 3% are not yet classified and 9% are "DE" or "RE"
            // (65 to 35). The rest are "EX".
            if (rendering)
                resultado = QStringLiteral("CD");
            else if (u < 0.03)
                resultado.reset(); // not classified yet
            else if (u < 0.12)
                resultado = m_rng.chance(0.65) ? QStringLiteral("DE") : QStringLiteral("RE");
            else
                resultado = QStringLiteral("EX");

            const double phA = drawPh(lot.risk);
            // Side B differs from A by a small normal draw, kept within 5.35 to 6.9.
            const double phB = round2(std::clamp(phA + m_rng.normal(0, 0.04), 5.35, 6.9));
            std::optional<QString> resA = resultado, resB = resultado;
            // On company 2, 40% of downgraded carcasses keep "EX" on one side, chosen at random.
            if (resultado && *resultado != u"EX" && !rendering && porBanda && m_rng.chance(0.4))
                (m_rng.chance(0.5) ? resA : resB) = QStringLiteral("EX");

            // destinations for pH: the carcass is judged by its worse side, or each side alone
            const Destination& lotDest = destinationById(lot.destino);
            std::optional<long long> procA, procB;
            // Company 1 judges the whole carcass by its higher pH; company 2 judges side A here
            // and side B below.
            const double phCarcass = porBanda ? phA : std::max(phA, phB);
            // A nonconforming carcass is moved to bestDestination. A conforming one rarely (2%)
            // gets a PROCEDENCIA equal to its lot's own destination.
            if (!phConforms(lotDest.range(), phCarcass, op.maturacao))
                procA = bestDestination(phCarcass, op.maturacao);
            else if (m_rng.chance(0.02))
                procA = lot.destino;
            const long long destA = procA.value_or(lot.destino);
            // Side B is checked against side A's final destination, not the lot's. When B conforms
            // it follows A.
            if (porBanda && !phConforms(destinationById(destA).range(), phB, op.maturacao))
                procB = bestDestination(phB, op.maturacao);
            const long long destB = procB.value_or(destA);

            registro({num(id), num(company), num(idLinha), txt(iso(date)), num(lot.id), opt(idDia),
                      txt(QStringLiteral("%1").arg(m_rng.range(1, 999999), 6, 10, QLatin1Char('0'))), num(i + 1),
                      opt(resultado), num(id), opt(procA), opt(procB), dbl(round2(m_rng.normal(136, 14))),
                      dbl(round2(m_rng.normal(136, 14)))});
            ++m_summary.carcasses;

            // At least a minute, so the range() call below always has a span.
            const qint64 window = std::max<qint64>(60, op.coletaInicio.secsTo(op.coletaFim));
            const QDateTime medicao = op.coletaInicio.addSecs(m_rng.range(0, int(window)));
            // Side B is measured 20 seconds after A at the same opening.
            item({num(m_nextItem++), num(op.id), num(id), num(1), dbl(phA), opt(resA), num(destA), txt(iso(medicao))});
            item({num(m_nextItem++), num(op.id), num(id), num(2), dbl(phB), opt(resB), num(destB),
                  txt(iso(medicao.addSecs(20)))});
            m_summary.halfCarcasses += 2;

            // in a period, now and then side A is moved to the next opening and measured again
            if (m_opt.days > 0 && openingIndex + 1 < used && m_rng.chance(0.004)) {
                const Opening& next = openings[std::size_t(openingIndex + 1)];
                const double again = round2(std::clamp(phA + m_rng.normal(-0.03, 0.05), 5.35, 6.9));
                item({num(m_nextItem++), num(next.id), num(id), num(1), dbl(again), opt(resA), num(destA),
                      txt(iso(next.coletaInicio.addSecs(m_rng.range(0, 1200))))});
                ++m_summary.halfCarcasses;
            }

            // anomalies at the pH control point, per side where the company judges per side
            auto record = [&](std::optional<int> banda, const char* ponto, int codigo, bool atOpening) {
                anomalia({num(m_nextAnomaly++), num(id), opt(banda), txt(ponto), num(codigo),
                          atOpening ? num(op.id) : kNull, opt(op.employee),
                          txt(iso(atOpening ? medicao : abate.addSecs(15 * 60))), kNull});
            };
            const std::optional<int> noSide;
            if (porBanda) {
                // Company 2 records each side above 5.99 with one code: 10 above 6.2, otherwise 1.
                if (phA > 5.99)
                    record(1, "PH", phA > 6.2 ? 10 : 1, true);
                if (phB > 5.99)
                    record(2, "PH", phB > 6.2 ? 10 : 1, true);
            } else if (phCarcass > 5.99) {
                // Company 1 records code 1 for the carcass, and above 6.2 adds code 10 as a second
                // row.
                record(noSide, "PH", 1, true);
                if (phCarcass > 6.2)
                    record(noSide, "PH", 10, true);
            }
            if (resultado && *resultado != u"EX" && !rendering) {
                static const std::vector<int> defects = {2, 3, 4, 5, 6, 7, 8, 11, 12};
                // On company 2 the defect goes on side A, unless A was kept "EX", in which case it
                // goes on B.
                const std::optional<int> side = porBanda ? std::optional<int>(resA != u"EX" ? 1 : 2) : noSide;
                // One or two defects, and on company 2 a further defect on side B when both sides
                // are downgraded. These are all recorded under control point "PH", whatever
                // reasons() lists for the code.
                const int count = m_rng.chance(0.3) ? 2 : 1;
                for (int k = 0; k < count; ++k)
                    record(side, "PH", m_rng.pick(defects), true);
                if (porBanda && resA != u"EX" && resB != u"EX")
                    record(2, "PH", m_rng.pick(defects), true);
            }
            // Half of the carcasses without a DIA row get code 9.
            if (!idDia && m_rng.chance(0.5))
                record(noSide, "PH", 9, true);
            // Rendering always gets code 6 at the DIF point, timed by slaughter rather than by the
            // opening. Other carcasses get a slaughter-floor anomaly 3% of the time.
            if (rendering)
                record(noSide, "DIF", 6, false);
            else if (m_rng.chance(0.03))
                record(noSide, m_rng.chance(0.5) ? "TOALETE" : "DIF", m_rng.pick(std::vector<int>{2, 3, 11}), false);
        }
    }

    sqlite3* m_db;
    DemoOptions m_opt;
    Rng m_rng;
    DemoSummary m_summary;
    std::vector<Chamber> m_chambers;
    std::vector<long long> m_employees;
    std::vector<Raiser> m_raisers;
    // Index of the current day, 0 to days − 1. It is read by dfdRisk() and is 0 outside a period.
    int m_dayIndex = 0; // the day of a period being built
    // Starting ids for each table. Each counter runs across every line and day of the run, so ids
    // never repeat. Order numbers are 24000 plus the order id.
    long long m_nextOrder = 2401, m_nextLot = 3101, m_nextOpening = 5540, m_nextCarcass = 480001, m_nextItem = 960001,
              m_nextDia = 700001, m_nextAnomaly = 1;
};

// Little-endian, low byte first, as the BMP header and the logo prefix require.
void put16(QByteArray& b, int v)
{
    b.append(char(v & 0xFF));
    b.append(char((v >> 8) & 0xFF));
}
void put32(QByteArray& b, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

} // namespace

// Company 1 gets green and gold; every other company gets red and white.
QByteArray demoLogoBmp(int company)
{
    // A simple mark: a coloured field with a light band and a framed square, in the company's colours.
    const int w = 160, h = 64;
    struct Rgb {
        int r, g, b;
    };
    const Rgb field = company == 1 ? Rgb{20, 90, 50} : Rgb{130, 20, 30};
    const Rgb band = company == 1 ? Rgb{230, 190, 60} : Rgb{245, 245, 245};
    // Rows are padded to a multiple of 4 bytes. At 160 × 3 = 480 bytes the padding is 0, so the
    // file is 54 + 480 × 64 = 30774 bytes.
    const int rowBytes = (w * 3 + 3) & ~3;
    QByteArray b;
    // A 14-byte file header and then a 40-byte info header, so the pixels start at offset 54.
    // There are 24 bits per pixel and no compression.
    b.append("BM", 2);
    put32(b, quint32(54 + rowBytes * h));
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, quint32(w));
    put32(b, quint32(h));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, quint32(rowBytes * h));
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // A positive height means the first row written is the bottom of the image.
    for (int y = 0; y < h; ++y) { // bottom-up rows, BGR
        QByteArray row;
        for (int x = 0; x < w; ++x) {
            Rgb c = field;
            if (y >= 24 && y < 32)
                c = band;
            // A 40-pixel square whose outer 4 pixels are drawn in the band colour, leaving the
            // field colour inside.
            if (x >= 12 && x < 52 && y >= 12 && y < 52 && (x < 16 || x >= 48 || y < 16 || y >= 48))
                c = band;
            row.append(char(c.b));
            row.append(char(c.g));
            row.append(char(c.r));
        }
        row.append(QByteArray(rowBytes - w * 3, '\0'));
        b.append(row);
    }
    return b;
}

// Eight bytes go before the BMP: two 16-bit values and the BMP's length as a 32-bit value, all
// little-endian.
QByteArray withLogoPrefix(const QByteArray& bmp)
{
    QByteArray b;
    put16(b, 1);
    put16(b, 0x0100);
    put32(b, quint32(bmp.size()));
    return b + bmp;
}

DemoSummary populateDemoPlant(sqlite3* db, const DemoOptions& options)
{
    // A copy, so the defaults for date and role password can be filled without touching the
    // caller's options.
    DemoOptions o = options;
    if (o.heads < 1 || o.heads > 200000)
        throw std::runtime_error("o número de cabeças deve estar entre 1 e 200000");
    if (o.days < 0 || o.days > kMaxDemoDays)
        throw std::runtime_error("o número de dias deve estar entre 1 e " + std::to_string(kMaxDemoDays));
    if (!o.date.isValid())
        o.date = QDate::currentDate();
    // The whole period must fit. With days = 30, the first day, 29 days before `date`, must not
    // precede kFirstDemoDate.
    if (o.date.addDays(-std::max(0, o.days - 1)) < kFirstDemoDate || o.date > kLastDemoDate)
        throw std::runtime_error(QStringLiteral("o dia de abate deve estar entre %1 e %2")
                                     .arg(kFirstDemoDate.toString(QStringLiteral("dd/MM/yyyy")),
                                          kLastDemoDate.toString(QStringLiteral("dd/MM/yyyy")))
                                     .toStdString());
    if (o.rolePassword.isEmpty())
        o.rolePassword = rolePassword();
    if (!db::isValidRolePassword(o.rolePassword))
        throw std::runtime_error(db::invalidRolePasswordMessage().toStdString());

    // Schema, role password and every row go in one transaction, so a failure anywhere leaves no
    // partial plant behind.
    exec(db, "BEGIN");
    try {
        createSchema(db);
        // The salt comes from its own generator and takes 16 low bytes, so the same seed gives the
        // same salt without using draws from the Builder's sequence.
        Rng saltRng(o.seed ^ 0x5A17ull);
        QByteArray salt;
        for (int i = 0; i < 16; ++i)
            salt.append(char(saltRng.next() & 0xFF));
        setRolePassword(db, QString::fromLatin1(kRoleName), o.rolePassword, salt);
        const DemoSummary summary = Builder(db, o).run();
        exec(db, "COMMIT");
        return summary;
    } catch (...) {
        // Called directly rather than through exec(), so the original exception is the one that
        // propagates.
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

DemoSummary buildDemoPlant(const QString& path, const DemoOptions& options, bool overwrite)
{
    const QFileInfo target(path);
    // An existing file is refused unless overwrite is set, and a path naming anything other than a
    // regular file is always refused.
    if (target.exists() && !overwrite)
        throw std::runtime_error(
            QStringLiteral("o arquivo \"%1\" já existe: para substituí-lo, use --substituir").arg(path).toStdString());
    if (target.exists() && !target.isFile())
        throw std::runtime_error(QStringLiteral("%1 não é um arquivo").arg(path).toStdString());
    // SQLite writes the file by name: the atomic file's temporary path, put in place when whole
    io::AtomicFile file(path);
    file.create();
    sqlite3* db = nullptr;
    // Opened without SQLITE_OPEN_CREATE, so the open succeeds only on the temporary file that
    // create() made.
    if (sqlite3_open_v2(file.tempPath().toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // When SQLite returns no handle, it could not allocate one. sqlite3_close(nullptr) does
        // nothing.
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(QStringLiteral("não foi possível criar %1: ").arg(path).toStdString() + msg);
    }
    DemoSummary summary;
    try {
        exec(db, "PRAGMA journal_mode = OFF"); // a new file: on failure it is deleted, not rolled back
        exec(db, "PRAGMA synchronous = OFF");  // the atomic file syncs it once, whole
        exec(db, "PRAGMA foreign_keys = ON");
        summary = populateDemoPlant(db, options);
        // The journal mode is set back before the file is closed and put in place.
        exec(db, "PRAGMA journal_mode = DELETE");
        // The database is closed before commit(), so every page is written before the file takes
        // the target's name. `db` is cleared so the handler below does not close it twice.
        if (sqlite3_close(db) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        db = nullptr;
        file.commit();
    } catch (...) {
        if (db)
            sqlite3_close(db);
        throw;
    }
    return summary;
}

} // namespace plantdb
