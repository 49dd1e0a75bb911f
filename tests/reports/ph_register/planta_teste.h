/*
 * Each catalogue and slaughter-day helper builds one INSERT statement by concatenating text and
 * runs it through sql() on the fixture's own SQLite connection. That connection is opened on a
 * file inside a temporary directory owned by the fixture. biblioteca() then points a separate
 * library connection at the same file, so rows a test wants the library to read must be inserted
 * before that call. The item and anomaly helpers number their rows from counters kept in the
 * fixture, while every other helper takes its id from the caller.
 */
#pragma once
// A small hand-made plant database for the pH register's tests: the plant schema in a temporary
// file, filled row by row with what one test needs, and a library session on it (role,
// language settings and company set up by the data module, as in the running library).

#include "data/U_Global_Library.h"
#include "platform/db/date_time.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/schema.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ph_teste {

// Stored as the TAVRO_USER role password by the constructor and handed to the library by
// biblioteca(), so the two must stay identical.
inline constexpr const char* kSenhaRole = "SENHADOSTESTES";
// Linked to each company by empresa() and used as the library's user name, so a session can only
// choose companies created through empresa().
inline constexpr const char* kUsuario = "QUALIDADE";

// Day count of a date in the plant's week of tests (December 2026).
inline double dia(int d, double horas = 0) { return 46356.0 + d + horas / 24.0; }

class PlantaTeste {
public:
    // m_dir is declared before m_db, so the temporary directory already exists when caminho() is
    // evaluated here.
    PlantaTeste()
    {
        sqlite3_open(caminho().toUtf8().constData(), &m_db);
        plantdb::createSchema(m_db);
        // The role password is stored with the salt "sal", and biblioteca() later logs in with
        // kSenhaRole against it.
        plantdb::setRolePassword(m_db, QStringLiteral("TAVRO_USER"), QString::fromLatin1(kSenhaRole),
                                 QByteArray("sal"));
    }
    // The body runs before the members are destroyed, so the database file is closed before
    // QTemporaryDir removes its directory.
    ~PlantaTeste() { sqlite3_close(m_db); }
    // Copying is deleted because the fixture owns the sqlite3 handle, and two copies would each
    // close it.
    PlantaTeste(const PlantaTeste&) = delete;
    PlantaTeste& operator=(const PlantaTeste&) = delete;

    QString caminho() const { return m_dir.filePath(QStringLiteral("planta.db")); }

    // Text arguments reach the statement unescaped, so a single quote inside one breaks the
    // statement.
    void sql(const std::string& s)
    {
        char* erro = nullptr;
        if (sqlite3_exec(m_db, s.c_str(), nullptr, nullptr, &erro) != SQLITE_OK) {
            // ADD_FAILURE is non-fatal, so the test goes on after a failed insert; erro can be
            // null, which is why "?" is printed instead.
            ADD_FAILURE() << (erro ? erro : "?") << " in " << s;
            sqlite3_free(erro);
        }
    }

    // --- catalogues -------------------------------------------------------------------------
    void empresa(int codigo, int porBanda = 0, int dataEmissao = 1)
    {
        // The SIF is "25" followed by the code, so company 3 gets '253'.
        sql("INSERT INTO TAVRO_FIS__EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF, CIDADE, UF) VALUES (" + n(codigo) +
            ", 'EMPRESA " + n(codigo) + "', '25" + n(codigo) + "', 'Cidade', 'MT')");
        sql("INSERT INTO TAVRO__USUARIO_EMPRESA VALUES ('" + std::string(kUsuario) + "', " + n(codigo) + ")");
        // porBanda fills UTILIZA_DESCLASSIFICACAO_BANDA and dataEmissao fills
        // DATA_EMISSAO_RELATORIO, one parameters row per company.
        sql("INSERT INTO TAVRO_PEC__PARAMETROS (CODIGO_EMPRESA, UTILIZA_DESCLASSIFICACAO_BANDA, "
            "DATA_EMISSAO_RELATORIO) VALUES (" +
            n(codigo) + ", " + n(porBanda) + ", " + n(dataEmissao) + ")");
    }
    void linha(int id, int empresa, const std::string& descricao = "ABATE BOVINOS")
    {
        // Every line is inserted active, with TIPO_PROCESSO 'M'.
        sql("INSERT INTO TAVRO_PCP__LINHA_PRODUCAO (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, ATIVA, TIPO_PROCESSO)"
            " VALUES (" +
            n(id) + ", " + n(empresa) + ", '" + descricao + "', 1, 'M')");
    }
    void camara(int id, int codigo, const std::string& numero, const std::string& descricao, int ativo = 1,
                const std::string& tipo = "C")
    {
        sql("INSERT INTO TAVRO_MAT__CAMARA (ID_CAMARA, CODIGO_CAMARA, NUMERO_CAMARA, DESCRICAO, ATIVO, TIPO_CAMARA) "
            "VALUES (" +
            n(id) + ", " + n(codigo) + ", '" + numero + "', '" + descricao + "', " + n(ativo) + ", '" + tipo + "')");
    }
    // A destination with its traceability class ("" for none) and pH range ("NULL" where absent).
    void destino(int id, const std::string& sigla, const std::string& classe, const std::string& minimo,
                 const std::string& limite, const std::string& minimoMat = "NULL",
                 const std::string& limiteMat = "NULL")
    {
        // minimo and limite are spliced in verbatim, so pass SQL text such as "5.8" or "NULL";
        // PRIORIDADE repeats the id, and the type is always 'P'.
        sql("INSERT INTO TAVRO_PEC__DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, CLASSIFICACAO_RASTREABILIDADE, "
            "MINIMO_PH,"
            " LIMITE_PH, MINIMO_PH_MATURADO, LIMITE_PH_MATURADO, TIPO_DESTINO, ATIVO, PRIORIDADE) VALUES (" +
            n(id) + ", '" + sigla + "', 'DESTINO " + sigla + "', " + (classe.empty() ? "NULL" : "'" + classe + "'") +
            ", " + minimo + ", " + limite + ", " + minimoMat + ", " + limiteMat + ", 'P', 1, " + n(id) + ")");
    }
    void lote(int id, int empresa, int sequencia, int destino, double data = dia(14))
    {
        // The date is written as quoted ISO text through iso(), and it defaults to day 14 of the
        // test week.
        sql("INSERT INTO TAVRO_PEC__LOTE_ABATE (ID_LOTE_ABATE, CODIGO_EMPRESA, SEQUENCIA, DATA, ID_DESTINO_ABATE) "
            "VALUES (" +
            n(id) + ", " + n(empresa) + ", " + n(sequencia) + ", " + iso(data) + ", " + n(destino) + ")");
    }
    void tipificacao(int id, int graxaria = 0, const std::string& motivo = "")
    {
        // An empty motivo is stored as NULL, not as an empty string.
        sql("INSERT INTO TAVRO_PEC__TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO, GRAXARIA, MOTIVO_DESCLASSIFICACAO) VALUES "
            "(" +
            n(id) + ", " + n(graxaria) + ", " + (motivo.empty() ? "NULL" : "'" + motivo + "'") + ")");
    }
    void motivo(int codigo, const std::string& descricao)
    {
        // Reasons are filed under control point 'PH', the same point anomalia() records.
        sql("INSERT INTO TAVRO_PEC__MOTIVO_DESCLASSIFICACAO (CODIGO, DESCRICAO, PONTO_CONTROLE) VALUES (" + n(codigo) +
            ", '" + descricao + "', 'PH')");
    }

    // --- a slaughter day ----------------------------------------------------------------------
    struct Carcaca {
        int id = 0;
        int empresa = 1;
        int linha = 1;
        int lote = 1;
        int sequencia = 1;
        std::string resultado = "EX"; // "" for none
        // When set, carcaca() creates the identification row with ID_DIA equal to the carcass id.
        std::string numeroDia;        // "" for no identification record
        std::string brinco = "BR000";
        int tipificacao = 1;
        // Passed through ref(), so 0 becomes NULL; the same applies to procedenciaPhB.
        int procedenciaPh = 0; // 0 for none
        int procedenciaPhB = 0;
        double data = dia(14);
    };
    void carcaca(const Carcaca& c)
    {
        // ID_DIA stays NULL unless an identification number was given.
        std::string idDia = "NULL";
        if (!c.numeroDia.empty()) {
            idDia = n(c.id);
            sql("INSERT INTO TAVRO_PEC__DIA (ID_DIA, NUMERO_DIA) VALUES (" + idDia + ", '" + c.numeroDia + "')");
        }
        sql("INSERT INTO TAVRO_PEC__REGISTRO_ABATE (ID_REGISTRO_ABATE, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DATA_ABATE, "
            "ID_LOTE_ABATE,"
            " ID_DIA, NUMERO_BRINCO, SEQUENCIA_ABATE, RESULTADO_CLASSIFICACAO, ID_TIPIFICACAO, PROCEDENCIA_PH, "
            "PROCEDENCIA_PH_B) VALUES (" +
            n(c.id) + ", " + n(c.empresa) + ", " + n(c.linha) + ", " + iso(c.data) + ", " + n(c.lote) + ", " + idDia +
            ", '" + c.brinco + "', " + n(c.sequencia) + ", " + txt(c.resultado) + ", " + n(c.tipificacao) + ", " +
            ref(c.procedenciaPh) + ", " + ref(c.procedenciaPhB) + ")");
    }
    // The collection window copies the opening and closing times. With the defaults it opens at
    // day 14, 10:00 (46370.4167) and closes at day 15, 10:30 (46371.4375).
    void abertura(int id, int camara, int maturacao = 0, int linha = 1, double data = dia(14),
                  double aberta = dia(14, 10), double fechada = dia(15, 10.5))
    {
        sql("INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA, ID_LINHA_PRODUCAO, "
            "ID_CAMARA,"
            " DATA_ABATE, DATA_ABERTURA_CAMARA, DATA_FECHAMENTO_CAMARA, MATURACAO, DATA_INICIO_COLETA, "
            "DATA_FIM_COLETA) VALUES (" +
            n(id) + ", " + n(linha) + ", " + n(camara) + ", " + iso(data) + ", " + iso(aberta) + ", " + iso(fechada) +
            ", " + n(maturacao) + ", " + iso(aberta) + ", " + iso(fechada) + ")");
    }
    // One half carcass in an opening; its destination is the one its pH conforms to ("0": none).
    void meia(int abertura, int carcaca, int banda, double ph, const std::string& resultado = "EX", int destino = 0)
    {
        // Item ids come from m_item with pre-increment, so the first half carcass gets 1. The pH
        // goes through num(), so 5.8 is written as "5.8" even under a comma locale.
        sql("INSERT INTO TAVRO_PEC__HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA_ITEM, "
            "ID_HISTORICO_ABERTURA_CAMARA,"
            " ID_REGISTRO_ABATE, BANDA, VALOR_PH, RESULTADO_CLASSIFICACAO, ID_DESTINO_ABATE) VALUES (" +
            n(++m_item) + ", " + n(abertura) + ", " + n(carcaca) + ", " + n(banda) + ", " + num(ph) + ", " +
            txt(resultado) + ", " + ref(destino) + ")");
    }
    void anomalia(int carcaca, int banda, int codigo)
    {
        // banda 0 stores NULL. The registration time is the same fixed timestamp for every
        // anomaly.
        sql("INSERT INTO TAVRO_PEC__HISTORICO_ANOMALIA (ID_HISTORICO_ANOMALIA, ID_REGISTRO_ABATE, BANDA, "
            "PONTO_CONTROLE,"
            " CODIGO_MOTIVO, DATA_REGISTRO) VALUES (" +
            n(++m_anomalia) + ", " + n(carcaca) + ", " + (banda ? n(banda) : "NULL") + ", 'PH', " + n(codigo) +
            ", '2026-12-15 08:00:00')");
    }

    // The library's data module on this file, its session set up for a company.
    std::unique_ptr<TGlobal_Library> biblioteca(int empresa = 1) const
    {
        // Called before the library is built so that it connects through the plant database
        // driver.
        plantdb::embeddedDriver();
        TConfiguracaoLibrary c;
        c.Driver = QStringLiteral("SQLite");
        c.Database = caminho();
        c.UserName = QString::fromLatin1(kUsuario);
        c.SenhaRole = QString::fromLatin1(kSenhaRole);
        auto lib = std::make_unique<TGlobal_Library>(c);
        // Set before open(), so the session starts already on the requested company.
        lib->DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(empresa));
        lib->DBXConnection.open();
        return lib;
    }

private:
    // Takes long long so that int ids and flags all convert through one helper.
    static std::string n(long long v) { return std::to_string(v); }
    // A decimal number as SQL writes it, whatever the process locale (std::to_string follows it).
    static std::string num(double v) { return QString::number(v, 'g', 15).toStdString(); }
    // Makes 0 mean "no reference" (NULL) for optional foreign ids.
    static std::string ref(int id) { return id ? n(id) : "NULL"; }
    // Makes an empty string mean NULL; anything else is quoted as it stands.
    static std::string txt(const std::string& s) { return s.empty() ? "NULL" : "'" + s + "'"; }
    // Returns the day count converted by the platform helper, already quoted for SQL.
    static std::string iso(double dayCount) { return "'" + db::isoTextFromDayCount(dayCount).toStdString() + "'"; }

    QTemporaryDir m_dir;
    sqlite3* m_db = nullptr;
    // Last item id used by meia(); rows are numbered for the fixture's whole lifetime, not per
    // opening.
    int m_item = 0;
    // Last anomaly id used by anomalia(), numbered the same way.
    int m_anomalia = 0;
};

} // namespace ph_teste
