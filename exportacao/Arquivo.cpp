// The archive of the pH register at work: the manifest's format, the files' own description of
// themselves, the scan of the folder, the fingerprint of a run's data, progress, and the run
// over every line and date of a period.
#include "Arquivo.h"
#include "SessaoRelatorio.h"

#include "platform/db/date_time.h"
#include "platform/db/db_error.h"
#include "platform/io/atomic_file.h"
#include "platform/io/folder_lock.h"
#include "platform/report/archival_pdf.h"
#include "platform/report/production.h"
#include "platform/report/text_measurer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace exportacao {

namespace {

const QString kManifesto = QStringLiteral("manifesto.csv");
const QString kCabecalhoManifesto = QStringLiteral("arquivo;linha;data;paginas;meias_carcacas;dados;sha256");
// The names of the archive's files; anything else in the folder is not the archive's.
const QRegularExpression
    kNomeArquivo(QStringLiteral("^R10_([0-9]+(?:\\.[0-9]+)?)_([0-9]{4}-[0-9]{2}-[0-9]{2})\\.pdf$"));

// One archived file as it describes itself (its keywords) and its hash.
struct LinhaManifesto {
    QString linha, data;
    int paginas = 0;
    int meiasCarcacas = 0;
    QString dados; // fingerprint of the data the file was made from
    QString sha256;
};

// What an archive file says of itself, in its metadata's keywords.
QString palavrasChave(const LinhaManifesto& m)
{
    return QStringLiteral("R10 linha=%1 data=%2 paginas=%3 meias=%4 dados=%5")
        .arg(m.linha, m.data)
        .arg(m.paginas)
        .arg(m.meiasCarcacas)
        .arg(m.dados);
}

std::optional<LinhaManifesto> dePalavrasChave(const QString& texto)
{
    static const QRegularExpression re(
        QStringLiteral("^R10 linha=(\\S+) data=(\\S+) paginas=([0-9]{1,9}) meias=([0-9]{1,9}) dados=([0-9a-f]{64})$"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch())
        return std::nullopt;
    return LinhaManifesto{m.captured(1),         m.captured(2), m.captured(3).toInt(),
                          m.captured(4).toInt(), m.captured(5), {}};
}

QByteArray textoManifesto(const std::map<QString, LinhaManifesto>& linhas)
{
    QString t = kCabecalhoManifesto + u'\n';
    for (const auto& [arquivo, m] : linhas)
        t += QStringLiteral("%1;%2;%3;%4;%5;%6;%7\n")
                 .arg(arquivo, m.linha, m.data)
                 .arg(m.paginas)
                 .arg(m.meiasCarcacas)
                 .arg(m.dados, m.sha256);
    return t.toUtf8();
}

QString sha256(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// What identifies a file's content on its file system without reading it: device, inode, size,
// modification and status-change times (nanoseconds). Any write, truncation, rename over it,
// copy in its place or change of its times or permissions moves the status-change time, which no
// program can set back; so a file whose key equals the one recorded when it was last written or
// checked holds the bytes it held then.
struct ChaveArquivo {
    qint64 dispositivo = 0, inode = 0, tamanho = 0, modificado = 0, alterado = 0;
    bool operator==(const ChaveArquivo&) const = default;
    QString texto() const
    {
        return QStringLiteral("%1:%2:%3:%4:%5").arg(dispositivo).arg(inode).arg(tamanho).arg(modificado).arg(alterado);
    }
};

ChaveArquivo chaveDe(const struct stat& st)
{
    return {qint64(st.st_dev), qint64(st.st_ino), qint64(st.st_size),
            qint64(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            qint64(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

// The key of a regular file, without following a link; none for anything else.
std::optional<ChaveArquivo> chaveDoArquivo(const QString& caminho)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(caminho).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return chaveDe(st);
}

// The content of a regular file, read without following a link (a link planted in the archive
// folder is never read through, nor is a fifo or a device), with its key taken before reading;
// none for anything else.
std::optional<std::pair<QByteArray, ChaveArquivo>> leArquivoComum(const QString& caminho)
{
    const int fd = ::open(QFile::encodeName(caminho).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    QFile f;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !f.open(fd, QIODevice::ReadOnly, QFile::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes = f.readAll();
    if (bytes.size() != st.st_size)
        return std::nullopt;
    return std::pair{bytes, chaveDe(st)};
}

// The archive's record of the files it has checked or written: for each, its key and what it
// says of itself. Kept beside the manifest as a hidden file; a file whose key matches is taken
// as recorded without being read (see ChaveArquivo), any other is read and checked whole. A
// missing or unreadable record only means every file is read once more.
const QString kEstado = QStringLiteral(".manifesto.estado");

struct Registro {
    ChaveArquivo chave;
    LinhaManifesto linha;
};

std::map<QString, Registro> leEstado(const QString& pasta, QString& estadoDados)
{
    std::map<QString, Registro> estado;
    const std::optional<std::pair<QByteArray, ChaveArquivo>> lido = leArquivoComum(QDir(pasta).filePath(kEstado));
    if (!lido)
        return estado;
    const QString prefixo = QStringLiteral("dados;");
    for (const QString& l : QString::fromUtf8(lido->first).split(u'\n', Qt::SkipEmptyParts)) {
        if (l.startsWith(prefixo)) {
            estadoDados = l.mid(prefixo.size());
            continue;
        }
        const QStringList c = l.split(u';');
        const QStringList k = c.value(1).split(u':');
        if (c.size() != 8 || k.size() != 5)
            continue;
        Registro r;
        qint64* campos[] = {&r.chave.dispositivo, &r.chave.inode, &r.chave.tamanho, &r.chave.modificado,
                            &r.chave.alterado};
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i)
            *campos[i] = k[i].toLongLong(&ok);
        if (!ok)
            continue;
        r.linha = {c[2], c[3], c[4].toInt(), c[5].toInt(), c[6], c[7]};
        estado[c[0]] = r;
    }
    return estado;
}

QByteArray textoEstado(const std::map<QString, Registro>& estado, const QString& estadoDados)
{
    QString t = QStringLiteral("dados;") + estadoDados + u'\n';
    for (const auto& [nome, r] : estado)
        t += QStringLiteral("%1;%2;%3;%4;%5;%6;%7;%8\n")
                 .arg(nome, r.chave.texto(), r.linha.linha, r.linha.data)
                 .arg(r.linha.paginas)
                 .arg(r.linha.meiasCarcacas)
                 .arg(r.linha.dados, r.linha.sha256);
    return t.toUtf8();
}

// The state of the plant database as its files show it, for the embedded database: the keys
// (see ChaveArquivo) of the database file and of its write-ahead log, with the company, the
// plant's zone and the version of the fingerprint they go with. Any change to the database moves
// one of them. Empty (never equal) for a database on a server, or while a journal shows a
// transaction under way.
QString estadoDoBanco(const QString& bancoEmbutido, double empresa, const QTimeZone& fuso)
{
    if (bancoEmbutido.isEmpty() || QFileInfo::exists(bancoEmbutido + QStringLiteral("-journal")))
        return {};
    const std::optional<ChaveArquivo> banco = chaveDoArquivo(io::resolvedPath(bancoEmbutido));
    if (!banco)
        return {};
    const std::optional<ChaveArquivo> wal = chaveDoArquivo(io::resolvedPath(bancoEmbutido + QStringLiteral("-wal")));
    return QStringLiteral("2:%1:%2:%3:%4")
        .arg(banco->texto(), wal ? wal->texto() : QStringLiteral("-"), QString::number(empresa, 'g', 15),
             QString::fromUtf8(fuso.id()));
}

// The archive as the folder holds it: the files named as the archive names them that are
// regular files, whole as written (their document id checks their bytes) and that say of
// themselves the line and date of their name; the other files with such names apart. A file
// whose key matches the record is taken from the record; the others are read.
struct ConteudoPasta {
    std::map<QString, LinhaManifesto> validos;
    QStringList invalidos;
    std::map<QString, Registro> estado; // of the valid files
    QString estadoDados;                // the database's state the fingerprints were taken at
};

ConteudoPasta lePasta(const QString& pasta)
{
    ConteudoPasta c;
    const std::map<QString, Registro> registrado = leEstado(pasta, c.estadoDados);
    const QDir d(pasta);
    for (const QString& nome :
         d.entryList({QStringLiteral("R10_*.pdf")}, QDir::AllEntries | QDir::System | QDir::Hidden, QDir::Name)) {
        const QRegularExpressionMatch nomeOk = kNomeArquivo.match(nome);
        if (!nomeOk.hasMatch())
            continue;
        const auto r = registrado.find(nome);
        if (r != registrado.end() && chaveDoArquivo(d.filePath(nome)) == r->second.chave) {
            c.validos[nome] = r->second.linha;
            c.estado[nome] = r->second;
            continue;
        }
        const std::optional<std::pair<QByteArray, ChaveArquivo>> lido = leArquivoComum(d.filePath(nome));
        std::optional<LinhaManifesto> m;
        if (lido && report::archiveIntact(lido->first))
            m = dePalavrasChave(report::archiveKeywords(lido->first));
        if (!m || m->linha != nomeOk.captured(1) || m->data != nomeOk.captured(2)) {
            c.invalidos << nome;
            continue;
        }
        m->sha256 = sha256(lido->first);
        c.validos[nome] = *m;
        c.estado[nome] = {lido->second, *m};
    }
    return c;
}

// One row of a data set into a digest: every field's kind and value, as bytes (the field names
// and their order are the statement's, hashed with it).
void resumeLinha(QCryptographicHash& h, const db::DataSet& ds)
{
    for (int i = 0; i < ds.fieldCount(); ++i) {
        const db::Variant v = ds.field(i).value();
        if (v.isEmptyOrNull()) {
            h.addData(QByteArrayView("N", 1));
        } else if (v.isString()) {
            const QString t = v.toText();
            const qint64 n = t.size();
            h.addData(QByteArrayView("S", 1));
            h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
            h.addData(QByteArrayView(reinterpret_cast<const char*>(t.constData()), n * qint64(sizeof(QChar))));
        } else if (v.type() == db::VarType::Bytes) {
            const QByteArray b = v.toBytes();
            const qint64 n = b.size();
            h.addData(QByteArrayView("B", 1));
            h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
            h.addData(b);
        } else {
            const double d = v.toDouble();
            h.addData(QByteArrayView("F", 1));
            h.addData(QByteArrayView(reinterpret_cast<const char*>(&d), sizeof d));
        }
    }
}

// The fingerprint of what every archived day depends on beyond its own rows: the tables the
// register reads whole or by code (destinations with their pH limits, which decide the "Conforme
// Para" column and the legend; disqualification reasons, their legend; lines, companies with
// their logos, company parameters such as whether the print date shows), the account and company
// of the session (the form prints the user), the plant's time zone (the file states its offset)
// and the version of this recipe. Small tables, read once per run.
QByteArray impressaoComum(db::Connection& conexao, double empresa, const QTimeZone& fuso)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(QByteArrayView("r10-arquivo 2\n"));
    h.addData(fuso.id() + '\n');
    h.addData(QByteArray::number(empresa, 'g', 17) + '\n');
    const char* const tabelas[] = {
        "SELECT * FROM TAVRO_PEC.DESTINO_ABATE ORDER BY ID_DESTINO_ABATE",
        "SELECT * FROM TAVRO_PEC.MOTIVO_DESCLASSIFICACAO ORDER BY CODIGO",
        "SELECT * FROM TAVRO_PCP.LINHA_PRODUCAO ORDER BY ID_LINHA_PRODUCAO",
        "SELECT * FROM TAVRO_FIS.EMPRESA ORDER BY CODIGO_EMPRESA",
        "SELECT * FROM TAVRO_PEC.PARAMETROS ORDER BY CODIGO_EMPRESA",
        "SELECT TRIM(USER) USUARIO FROM DUAL",
    };
    for (const char* sql : tabelas) {
        db::Query q(&conexao);
        q.setSqlText(QString::fromLatin1(sql));
        q.open();
        h.addData(QByteArrayView(sql));
        for (; !q.eof(); q.next())
            resumeLinha(h, q);
        q.close();
    }
    return h.result();
}

// The fingerprint of each slaughter date of a line in a period: what the register's statements
// read for that day (its chamber openings with chamber and employee, their half carcasses with
// carcass, lot, identification and typification, and the anomalies recorded on those carcasses)
// and the common fingerprint. Three statements for the whole period, without the report's own
// functions: a rerun learns which days changed without opening any of them.
std::map<double, QString> impressoesDoPeriodo(db::Connection& conexao, double linha, double de, double ate,
                                              const QByteArray& comum)
{
    std::map<double, std::unique_ptr<QCryptographicHash>> dias;
    const QString periodo = QStringLiteral(" WHERE H.ID_LINHA_PRODUCAO = :LINHA AND H.DATA_ABATE >= :DE"
                                           "   AND H.DATA_ABATE <= :ATE");
    const QStringList consultas = {
        QStringLiteral("SELECT TRUNC(H.DATA_ABATE) DIA_ARQUIVO, H.*, C.CODIGO_CAMARA, C.NUMERO_CAMARA, C.DESCRICAO,"
                       "       C.ATIVO, C.TIPO_CAMARA, E.CODIGO_ENTIDADE, E.NOME"
                       "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H, TAVRO_MAT.CAMARA C, TAVRO_VEN.ENTIDADE E") +
            periodo +
            QStringLiteral("   AND C.ID_CAMARA = H.ID_CAMARA"
                           "   AND E.ID_ENTIDADE (+) = H.ID_ENTIDADE_FUNCIONARIO"
                           " ORDER BY 1, H.ID_HISTORICO_ABERTURA_CAMARA"),
        // The columns of the halves, carcasses, lots, identifications and typifications that the
        // register's statements and the plant's routines they call read.
        QStringLiteral("SELECT TRUNC(H.DATA_ABATE) DIA_ARQUIVO, HI.ID_HISTORICO_ABERTURA_CAMARA_ITEM,"
                       "       HI.ID_HISTORICO_ABERTURA_CAMARA, HI.BANDA, HI.VALOR_PH, HI.RESULTADO_CLASSIFICACAO,"
                       "       HI.ID_DESTINO_ABATE, R.ID_REGISTRO_ABATE, R.CODIGO_EMPRESA, R.SEQUENCIA_ABATE,"
                       "       R.NUMERO_BRINCO, R.RESULTADO_CLASSIFICACAO, R.PROCEDENCIA_PH, R.PROCEDENCIA_PH_B,"
                       "       LO.SEQUENCIA, LO.ID_DESTINO_ABATE, D.NUMERO_DIA, T.GRAXARIA, T.MOTIVO_DESCLASSIFICACAO"
                       "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H, TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HI,"
                       "       TAVRO_PEC.REGISTRO_ABATE R, TAVRO_PEC.LOTE_ABATE LO, TAVRO_PEC.DIA D,"
                       "       TAVRO_PEC.TIPIFICACAO_GADO T") +
            periodo +
            QStringLiteral("   AND HI.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA"
                           "   AND R.ID_REGISTRO_ABATE = HI.ID_REGISTRO_ABATE"
                           "   AND LO.ID_LOTE_ABATE (+) = R.ID_LOTE_ABATE"
                           "   AND D.ID_DIA (+) = R.ID_DIA"
                           "   AND T.ID_TIPIFICACAO_GADO (+) = R.ID_TIPIFICACAO"
                           " ORDER BY 1, HI.ID_HISTORICO_ABERTURA_CAMARA_ITEM"),
        QStringLiteral("SELECT TRUNC(H.DATA_ABATE) DIA_ARQUIVO, HI.ID_HISTORICO_ABERTURA_CAMARA_ITEM, A.*"
                       "  FROM TAVRO_PEC.HISTORICO_ABERTURA_CAMARA H, TAVRO_PEC.HISTORICO_ABERTURA_CAMARA_ITEM HI,"
                       "       TAVRO_PEC.HISTORICO_ANOMALIA A") +
            periodo +
            QStringLiteral("   AND HI.ID_HISTORICO_ABERTURA_CAMARA = H.ID_HISTORICO_ABERTURA_CAMARA"
                           "   AND A.ID_REGISTRO_ABATE = HI.ID_REGISTRO_ABATE"
                           " ORDER BY 1, HI.ID_HISTORICO_ABERTURA_CAMARA_ITEM, A.ID_HISTORICO_ANOMALIA"),
    };
    for (const QString& sql : consultas) {
        db::Query q(&conexao);
        q.setSqlText(sql);
        q.paramByName(QStringLiteral("LINHA")).setAsFloat(linha);
        q.paramByName(QStringLiteral("DE")).setAsDate(std::floor(de));
        q.paramByName(QStringLiteral("ATE")).setAsDate(std::floor(ate) + 86399.0 / 86400.0);
        q.open();
        const db::Field& dia = q.fieldByName(QStringLiteral("DIA_ARQUIVO"));
        QCryptographicHash* h = nullptr;
        double atual = -1;
        for (; !q.eof(); q.next()) {
            const double d = dia.asDateTime();
            if (!h || d != atual) {
                auto& slot = dias[d];
                if (!slot) {
                    slot = std::make_unique<QCryptographicHash>(QCryptographicHash::Sha256);
                    slot->addData(comum);
                }
                h = slot.get();
                atual = d;
                h->addData(sql.toUtf8());
            }
            resumeLinha(*h, q);
        }
        q.close();
    }
    std::map<double, QString> impressoes;
    for (const auto& [d, h] : dias)
        impressoes[d] = QString::fromLatin1(h->result().toHex());
    return impressoes;
}

QString textoLinha(double linha) { return QString::number(linha, 'g', 15); }

QDate dataDe(double dia) { return db::dateFromDayCount(dia); }

// The moment the run's data were complete: the latest closing or end of collection of its
// chamber openings, else the slaughter date. It stands for the print date in the archive, so
// the same data give the same pages whenever they are archived.
double dataDosDados(db::ClientDataSet& mestre, double dataAbate)
{
    double d = dataAbate;
    for (mestre.first(); !mestre.eof(); mestre.next()) {
        for (const char* campo : {"DATA_FECHAMENTO_CAMARA", "DATA_FIM_COLETA"}) {
            const db::Field& f = mestre.fieldByName(QLatin1String(campo));
            if (!f.isNull())
                d = std::max(d, f.asDateTime());
        }
    }
    mestre.first();
    return d;
}

// The production's pages streamed into an archive file, made once the page count is known
// (the file's keywords state it, and they come before the pages). The file is ended by the
// caller once the run is known sound; until then, or when the run fails, it is not in place.
class PaginasDoArquivo : public report::PageSink {
public:
    PaginasDoArquivo(const QString& caminho, const report::ArchivalPdfInfo& info, LinhaManifesto& linha)
        : m_caminho(caminho), m_info(info), m_linha(linha)
    {
    }
    void begin(const report::Document& header, int pageCount) override
    {
        if (pageCount <= 0)
            throw std::runtime_error("o número de páginas não era conhecido antes da primeira página");
        m_linha.paginas = pageCount;
        m_info.keywords = palavrasChave(m_linha);
        m_arquivo = std::make_unique<report::ArchivalPdfFile>(m_caminho, m_info, io::Links::Replace);
        m_arquivo->begin(header, pageCount);
    }
    void page(const report::Page& page) override { m_arquivo->page(page); }
    // Puts the file in place; returns its SHA-256.
    QByteArray termina()
    {
        if (!m_arquivo || m_arquivo->pages() != m_linha.paginas)
            throw std::runtime_error("a impressão não gerou as páginas que contou");
        m_arquivo->end();
        return m_arquivo->sha256();
    }

private:
    QString m_caminho;
    report::ArchivalPdfInfo m_info;
    LinhaManifesto& m_linha;
    std::unique_ptr<report::ArchivalPdfFile> m_arquivo;
};

// Prints the day the session's window holds (its query steps done) into the archive file at
// `caminho`, page by page, and says what the file holds.
LinhaManifesto arquivaDia(SessaoRelatorio& sessao, report::TextMeasurer& medidor, double linhaProducao, double data,
                          const QString& dados, const QTimeZone& fuso, const QString& caminho)
{
    TF_RMapaRegistroPHV6& janela = sessao.janela();
    db::ClientDataSet& mestre = janela.Dados.cds_Relatorio;
    int meias = 0;
    for (mestre.first(); !mestre.eof(); mestre.next())
        meias += janela.Dados.cds_RelatorioItem.recordCount();
    report::ProductionOptions opcoes;
    opcoes.printDateTime = dataDosDados(mestre, data);
    LinhaManifesto linha{textoLinha(linhaProducao), dataDe(data).toString(Qt::ISODate), 0, meias, dados, {}};
    const QString descricaoLinha = janela.DBLookupComboBoxLinha->currentText();
    // The plant's wall clock of the data, with the offset the plant's zone had then.
    const report::ArchivalPdfInfo info{
        QStringLiteral("R10 - Registro de pH em Meias Carcaças"),
        QStringLiteral("Linha %1 - %2; data do abate %3")
            .arg(linha.linha, descricaoLinha, dataDe(data).toString(QStringLiteral("dd/MM/yyyy"))),
        db::dateTimeFromDayCount(opcoes.printDateTime), QString(), fuso};
    PaginasDoArquivo paginas(caminho, info, linha);
    report::Production(janela.ppRelatorio, medidor, opcoes).run(paginas);
    if (!sessao.mensagens().messages().empty())
        throw std::runtime_error(sessao.mensagens().messages().front().text.toStdString());
    linha.sha256 = QString::fromLatin1(paginas.termina().toHex());
    return linha;
}

// Progress on a terminal as a bar redrawn in place (a failure is printed above it as it
// happens), elsewhere as one line per item.
class Progresso {
public:
    Progresso(QTextStream& saida, bool terminal, int total) : m_saida(saida), m_total(total), m_terminal(terminal) { }
    // Item `indice` (0-based) starts.
    void comeca(int indice, const QString& nome)
    {
        if (m_terminal)
            barra(indice, nome);
    }
    // Item `indice` ended as `situacao`.
    void termina(int indice, const QString& nome, const QString& situacao, bool falhou)
    {
        if (m_terminal) {
            if (falhou)
                m_saida << "\r" << nome << ": " << situacao << "\x1b[K\n";
            barra(indice + 1, nome);
            if (indice + 1 == m_total)
                m_saida << "\n";
        } else {
            m_saida << indice + 1 << "/" << m_total << " " << nome << ": " << situacao << "\n";
        }
        m_saida.flush();
    }

private:
    void barra(int feitos, const QString& nome)
    {
        constexpr int largura = 30;
        const int cheios = m_total > 0 ? feitos * largura / m_total : largura;
        m_saida << "\r[" << QString(cheios, u'#') << QString(largura - cheios, u'.') << "] " << feitos << "/" << m_total
                << " " << nome << "\x1b[K";
        m_saida.flush();
    }

    QTextStream& m_saida;
    int m_total;
    bool m_terminal;
};

} // namespace

ResumoArquivo arquiva(SessaoRelatorio& sessao, const PedidoArquivo& o, const AcompanhamentoArquivo& acompanha)
{
    ResumoArquivo resumo;
    std::vector<double> linhas = o.linhas;
    if (linhas.empty())
        for (const auto& l : sessao.linhas())
            linhas.push_back(l.first);

    struct Item {
        double linha, data;
        QString nome;
        QString dados; // the fingerprint of its data
    };
    const QTimeZone& fuso = o.fuso;
    // The state of the database before anything is read from it: when it equals the one the
    // folder's record was made at, the fingerprints recorded are the data's.
    const QString estadoDados = estadoDoBanco(o.bancoEmbutido, o.empresa, fuso);
    std::vector<Item> itens;
    for (double linha : linhas) {
        for (double data : datasComAbertura(sessao.conexao(), linha, o.de, o.ate))
            itens.push_back({linha, data,
                             QStringLiteral("R10_%1_%2.pdf").arg(textoLinha(linha), dataDe(data).toString(Qt::ISODate)),
                             QString()});
    }

    resumo.itens = static_cast<int>(itens.size());
    if (itens.empty())
        return resumo;

    if (!QDir().mkpath(QFileInfo(o.pasta).absoluteFilePath()))
        throw std::runtime_error(QStringLiteral("não foi possível criar a pasta %1")
                                     .arg(QFileInfo(o.pasta).absoluteFilePath())
                                     .toStdString());
    // The folder as given (its own links followed once); names inside it are never followed.
    const QDir pasta(io::resolvedPath(o.pasta));
    resumo.pasta = pasta.absolutePath();
    const io::FolderLock trava(pasta.absolutePath(), [&] {
        acompanha.aviso(QStringLiteral("aguardando outra execução que grava em %1").arg(pasta.absolutePath()));
    });
    if (const int restos = io::removeAbandonedTemporaries(pasta.absolutePath()); restos > 0)
        acompanha.aviso(
            QStringLiteral("%1 arquivo(s) temporário(s) de execuções interrompidas removido(s)").arg(restos));

    // The manifest is what the folder holds; an old one that says otherwise is replaced.
    // It and the record of checked files are written together, whole, after every file.
    const QString caminhoManifesto = pasta.filePath(kManifesto);
    ConteudoPasta conteudo = lePasta(pasta.absolutePath());
    std::map<QString, LinhaManifesto>& manifesto = conteudo.validos;
    const QString caminhoEstado = pasta.filePath(kEstado);
    auto gravaManifesto = [&] {
        io::writeWholeFile(caminhoManifesto, textoManifesto(manifesto), io::Links::Replace);
        io::writeWholeFile(caminhoEstado, textoEstado(conteudo.estado, conteudo.estadoDados), io::Links::Replace);
    };
    // The fingerprints: recorded ones while the database is as it was when they were taken and
    // every day has one; else read from the database for the whole period (a few statements).
    const bool mesmoBanco =
        !estadoDados.isEmpty() && estadoDados == conteudo.estadoDados &&
        std::all_of(itens.begin(), itens.end(), [&](const Item& it) { return manifesto.count(it.nome) > 0; });
    if (mesmoBanco) {
        for (Item& it : itens)
            it.dados = manifesto.at(it.nome).dados;
    } else {
        const QByteArray comum = impressaoComum(sessao.conexao(), o.empresa, fuso);
        std::map<double, std::map<double, QString>> porLinha;
        for (double linha : linhas)
            porLinha[linha] = impressoesDoPeriodo(sessao.conexao(), linha, o.de, o.ate, comum);
        for (Item& it : itens)
            it.dados = porLinha[it.linha][it.data];
    }
    // Claimed for the record only once every day's file holds the data of that state.
    conteudo.estadoDados = mesmoBanco ? estadoDados : QString();
    {
        const auto manifestoAntigo = leArquivoComum(caminhoManifesto);
        const auto estadoAntigo = leArquivoComum(caminhoEstado);
        const bool manifestoCerto = manifestoAntigo && manifestoAntigo->first == textoManifesto(manifesto);
        if (!manifestoCerto && (QFileInfo(caminhoManifesto).exists() || QFileInfo(caminhoManifesto).isSymLink()))
            acompanha.aviso(
                QStringLiteral("o manifesto não correspondia aos arquivos da pasta; refeito a partir deles"));
        if (!manifestoCerto || !estadoAntigo ||
            estadoAntigo->first != textoEstado(conteudo.estado, conteudo.estadoDados))
            gravaManifesto();
    }

    Progresso progresso(acompanha.progresso, acompanha.terminal, static_cast<int>(itens.size()));
    report::QtTextMeasurer medidor;
    for (size_t i = 0; i < itens.size(); ++i) {
        const Item& it = itens[i];
        const QString caminho = pasta.filePath(it.nome);
        QString situacao;
        bool falhou = false;
        progresso.comeca(static_cast<int>(i), it.nome);
        try {
            const auto registrado = manifesto.find(it.nome);
            if (!o.refazer && registrado != manifesto.end() && registrado->second.dados == it.dados) {
                ++resumo.pulados;
                situacao = QStringLiteral("já arquivado");
            } else {
                sessao.mensagens().clear();
                if (!sessao.escolheLinha(it.linha))
                    throw std::runtime_error("a linha de produção não está na lista da janela");
                sessao.defineFiltros(it.data, FiltrosRelatorio{});
                if (!sessao.consulta()) {
                    ++resumo.vazios;
                    situacao = QStringLiteral("nada a imprimir");
                } else {
                    const LinhaManifesto linha =
                        arquivaDia(sessao, medidor, it.linha, it.data, it.dados, fuso, caminho);
                    if (o.refazer)
                        situacao = QStringLiteral("refeito");
                    else if (registrado != manifesto.end())
                        situacao = QStringLiteral("refeito: os dados mudaram desde o arquivamento");
                    else if (conteudo.invalidos.contains(it.nome))
                        situacao =
                            QStringLiteral("refeito: o arquivo da pasta estava alterado ou não era deste programa");
                    else
                        situacao = QStringLiteral("gravado");
                    resumo.refeitos += registrado != manifesto.end() && !o.refazer ? 1 : 0;
                    situacao += QStringLiteral(" (%1 páginas)").arg(linha.paginas);
                    conteudo.invalidos.removeAll(it.nome);
                    manifesto[it.nome] = linha;
                    // The file just written, under this run's lock: recorded as written.
                    if (const std::optional<ChaveArquivo> chave = chaveDoArquivo(caminho))
                        conteudo.estado[it.nome] = {*chave, linha};
                    else
                        conteudo.estado.erase(it.nome);
                    gravaManifesto();
                    ++resumo.feitos;
                }
            }
        } catch (const db::DatabaseError& e) {
            resumo.falhas.emplace_back(it.nome, e.message());
            situacao = QStringLiteral("falhou: ") + e.message();
            falhou = true;
        } catch (const std::exception& e) {
            resumo.falhas.emplace_back(it.nome, QString::fromUtf8(e.what()));
            situacao = QStringLiteral("falhou: ") + QString::fromUtf8(e.what());
            falhou = true;
        }
        progresso.termina(static_cast<int>(i), it.nome, situacao, falhou);
    }

    const bool emDia = !estadoDados.isEmpty() && std::all_of(itens.begin(), itens.end(), [&](const Item& it) {
        const auto m = manifesto.find(it.nome);
        return m != manifesto.end() && m->second.dados == it.dados;
    });
    if (const QString agora = emDia ? estadoDados : QString(); agora != conteudo.estadoDados) {
        conteudo.estadoDados = agora;
        gravaManifesto();
    }

    resumo.foraDoManifesto = conteudo.invalidos;
    return resumo;
}

} // namespace exportacao
