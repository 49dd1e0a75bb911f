// r10 pdf, planilha, grafico and arquivo run as child processes under the time zones of plant
// machines and beyond, on an ordinary day and on the day Sao Paulo's daylight saving time began
// (04/11/2018, local midnight skipped): the same rows in every zone, and for the archive of one
// plant (its zone set) the same bytes. The run under UTC is the reference.
#include "host_fixture.h"

#include "tests/local_time_zone.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <functional>

using namespace host_teste;

namespace {

QByteArray conteudo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A demo plant whose main slaughter day is the day Sao Paulo's clocks went from 00:00 to 01:00.
class PlantaHorarioVerao {
public:
    static PlantaHorarioVerao& instancia()
    {
        static PlantaHorarioVerao p;
        return p;
    }
    QString banco() const { return m_dir.filePath(QStringLiteral("planta-dst.db")); }

private:
    PlantaHorarioVerao()
    {
        plantdb::DemoOptions o;
        o.heads = 120;
        o.date = QDate(2018, 11, 4);
        plantdb::buildDemoPlant(banco(), o);
    }
    QTemporaryDir m_dir;
};

struct Dia {
    const char* nome;
    const char* data; // dd/mm/yyyy
    std::function<QString()> banco;
};

const Dia kDias[] = {
    {"DiaComum", "14/12/2026", [] { return PlantaDemo::instancia().banco(); }},
    {"InicioHorarioVerao", "04/11/2018", [] { return PlantaHorarioVerao::instancia().banco(); }},
};

QString textoPdf(const QString& caminho)
{
    // The print date comes from the clock of the run, not from the data.
    return ferramenta(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")})
        .replace(QRegularExpression(QStringLiteral("Emissão: \\d\\d/\\d\\d/\\d{4}")), QStringLiteral("Emissão: *"));
}

// One command: its arguments for a database, date and output folder, and what it produced there
// as text to compare (empty when it produced nothing).
struct Comando {
    const char* nome;
    std::function<QStringList(const QString& banco, const QString& data, const QString& pasta)> argumentos;
    std::function<QString(const QString& pasta, const Execucao& e)> resultado;
};

const Comando kComandos[] = {
    {"pdf",
     [](const QString& banco, const QString& data, const QString& pasta) {
         return QStringList{
             QStringLiteral("pdf"), QStringLiteral("--banco"),         banco, QStringLiteral("--data"), data,
             QStringLiteral("-o"),  pasta + QStringLiteral("/r10.pdf")};
     },
     [](const QString& pasta, const Execucao&) {
         const QString t = textoPdf(pasta + QStringLiteral("/r10.pdf"));
         return t.contains(QStringLiteral("Lote Seq.")) ? t : QString();
     }},
    {"planilha",
     [](const QString& banco, const QString& data, const QString& pasta) {
         return QStringList{
             QStringLiteral("planilha"), QStringLiteral("--banco"),         banco, QStringLiteral("--data"), data,
             QStringLiteral("-o"),       pasta + QStringLiteral("/r10.csv")};
     },
     [](const QString& pasta, const Execucao&) {
         const QString meias = QString::fromUtf8(conteudo(pasta + QStringLiteral("/r10.csv")));
         if (meias.count(u'\n') < 2)
             return QString();
         return meias + QString::fromUtf8(conteudo(pasta + QStringLiteral("/r10-totais-camaras.csv"))) +
                QString::fromUtf8(conteudo(pasta + QStringLiteral("/r10-total-geral.csv")));
     }},
    {"grafico",
     [](const QString& banco, const QString& data, const QString& pasta) {
         return QStringList{
             QStringLiteral("grafico"), QStringLiteral("--banco"),        banco, QStringLiteral("--data"), data,
             QStringLiteral("-o"),      pasta + QStringLiteral("/ph.pdf")};
     },
     [](const QString& pasta, const Execucao& e) {
         if (!e.saida.contains(QRegularExpression(QStringLiteral("[1-9]\\d* aberturas de câmara"))))
             return QString();
         return QString(e.saida).replace(pasta, QStringLiteral("<pasta>")) +
                textoPdf(pasta + QStringLiteral("/ph.pdf"));
     }},
    {"arquivo",
     [](const QString& banco, const QString& data, const QString& pasta) {
         return QStringList{QStringLiteral("arquivo"),
                            QStringLiteral("--banco"),
                            banco,
                            QStringLiteral("--de"),
                            data,
                            QStringLiteral("--ate"),
                            data,
                            QStringLiteral("--pasta"),
                            pasta + QStringLiteral("/arquivo")};
     },
     [](const QString& pasta, const Execucao&) {
         // Every file by name and the SHA-256 of its bytes.
         const QDir d(pasta + QStringLiteral("/arquivo"));
         QString r;
         for (const QString& nome : d.entryList(QDir::Files, QDir::Name))
             r += nome + u' ' +
                  QString::fromLatin1(
                      QCryptographicHash::hash(conteudo(d.filePath(nome)), QCryptographicHash::Sha256).toHex()) +
                  u'\n';
         return r.contains(QStringLiteral(".pdf")) ? r : QString();
     }},
};

using Caso = std::tuple<const Dia*, const Comando*>;

class FusosHorarios : public ::testing::TestWithParam<Caso> { };

TEST_P(FusosHorarios, SameRowsAndBytesInEveryZone)
{
    const Dia& dia = *std::get<0>(GetParam());
    const Comando& comando = *std::get<1>(GetParam());
    const QString banco = dia.banco();
    QString referencia;
    for (const char* zona : teste::kFusosHorarios) {
        SCOPED_TRACE(zona);
        QTemporaryDir dir;
        // The plant's zone is a setting: machines in any zone archive the same bytes for it.
        const Execucao e = r10(comando.argumentos(banco, QString::fromLatin1(dia.data), dir.path()), 300000,
                               {{QStringLiteral("TZ"), QString::fromLatin1(zona)},
                                {QStringLiteral("R10_PLANT_TIME_ZONE"), QStringLiteral("America/Sao_Paulo")}});
        ASSERT_EQ(e.codigo, 0) << e.saida.toStdString() << e.erros.toStdString();
        const QString resultado = comando.resultado(dir.path(), e);
        ASSERT_FALSE(resultado.isEmpty()) << "nada produzido\n" << e.saida.toStdString() << e.erros.toStdString();
        if (referencia.isEmpty())
            referencia = resultado; // UTC, the first zone
        else
            EXPECT_EQ(resultado.toStdString(), referencia.toStdString());
    }
}

std::vector<Caso> casos()
{
    std::vector<Caso> c;
    for (const Dia& d : kDias)
        for (const Comando& k : kComandos)
            c.emplace_back(&d, &k);
    return c;
}

INSTANTIATE_TEST_SUITE_P(Comandos, FusosHorarios, ::testing::ValuesIn(casos()),
                         [](const ::testing::TestParamInfo<Caso>& p) {
                             return std::string(std::get<1>(p.param)->nome) + '_' + std::get<0>(p.param)->nome;
                         });

} // namespace
