// The pH quality of a period on the embedded database: a demo period of D days x H heads a day
// (default 90 x 1500) built once in a temporary folder (or reused from --banco), then the
// statements and reading, the figures, and the pages, each timed, with the statements sent.
//
//   build-rel/bench/bench_qualidade [--dias 90] [--cabecas 1500] [--banco ARQUIVO] [--pdf SAIDA.pdf]
//
// Prints one line of name=value figures: carcasses and halves read, statements, seconds for
// reading, figures, pages (and the PDF when asked), the total, the process's CPU seconds and its
// peak memory (getrusage; the demo period is built in a child process so neither counts it).
#include "data/U_Global_Library.h"
#include "platform/plantdb/demo_plant.h"
#include "platform/plantdb/embedded_driver.h"
#include "platform/plantdb/settings.h"
#include "platform/report/renderer.h"
#include "platform/report/text_measurer.h"
#include "reports/qualidade_ph/QualidadePh.h"
#include "reports/qualidade_ph/QualidadePhDados.h"
#include "reports/qualidade_ph/QualidadePhPaginas.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int dias = 90, cabecas = 1500;
    QString banco, pdf;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString nome = QString::fromLocal8Bit(argv[i]), valor = QString::fromLocal8Bit(argv[i + 1]);
        if (nome == u"--dias")
            dias = valor.toInt();
        else if (nome == u"--cabecas")
            cabecas = valor.toInt();
        else if (nome == u"--banco")
            banco = valor;
        else if (nome == u"--pdf")
            pdf = valor;
    }
    const QDate fim(2026, 12, 14);
    QTemporaryDir dir;
    QElapsedTimer t;
    if (banco.isEmpty() || !QFileInfo(banco).isFile()) {
        if (banco.isEmpty())
            banco = dir.filePath(QStringLiteral("periodo.db"));
        plantdb::DemoOptions o;
        o.days = dias;
        o.heads = cabecas;
        o.date = fim;
        t.start();
        std::fflush(stdout);
        const pid_t filho = fork();
        if (filho == 0) {
            const plantdb::DemoSummary s = plantdb::buildDemoPlant(banco, o);
            std::printf("demo: %d dias x %d cabecas, %d meias, %.1f s\n", dias, cabecas, s.halfCarcasses,
                        t.elapsed() / 1000.0);
            std::fflush(stdout);
            _exit(0);
        }
        int estado = 0;
        waitpid(filho, &estado, 0);
        if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
            return 1;
    }

    QGuiApplication app(argc, argv);
    plantdb::embeddedDriver();
    TConfiguracaoLibrary c;
    c.Driver = QStringLiteral("SQLite");
    c.Database = banco;
    c.SenhaRole = plantdb::rolePassword();
    TGlobal_Library lib(c);
    lib.DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1"));
    lib.DBXConnection.open();
    const long long antes = lib.DBXConnection.statementCount();
    const int de = int(QDate(1899, 12, 30).daysTo(fim.addDays(-(dias - 1))));
    const int ate = int(QDate(1899, 12, 30).daysTo(fim));

    QElapsedTimer total;
    total.start();
    t.start();
    const qualidade::Dados d = qualidade::leDados(lib.DBXConnection, de, ate, {11, 21});
    const double sLeitura = t.elapsed() / 1000.0;
    const long long statements = lib.DBXConnection.statementCount() - antes;
    t.start();
    const qualidade::Resultado r = qualidade::calcula(d);
    const double sFiguras = t.elapsed() / 1000.0;
    t.start();
    report::QtTextMeasurer medidor;
    const report::Document doc = qualidade::documento(r, medidor);
    const double sPaginas = t.elapsed() / 1000.0;
    double sPdf = 0;
    if (!pdf.isEmpty()) {
        t.start();
        report::writePdf(doc, QFileInfo(pdf).absoluteFilePath());
        sPdf = t.elapsed() / 1000.0;
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const double cpu =
        double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
    std::printf("dias=%d cabecas_dia=%d carcacas=%zu carcacas_com_ph=%d meias_com_ph=%d pecuaristas=%zu paginas=%d "
                "statements=%lld leitura_s=%.2f figuras_s=%.3f paginas_s=%.3f pdf_s=%.2f total_s=%.2f cpu_s=%.2f "
                "pico_mb=%.1f\n",
                dias, cabecas, d.carcacas.size(), r.geral.carcacas, r.geral.meias, r.pecuaristas.size(),
                doc.pageCount(), statements, sLeitura, sFiguras, sPaginas, sPdf, total.elapsed() / 1000.0, cpu,
                uso.ru_maxrss / 1024.0);
    return 0;
}
