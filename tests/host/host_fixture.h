#pragma once
// Runs the built r10 program on a small demo plant made once per test binary, in a temporary
// folder of its own, and reads what it writes.

#include "platform/plantdb/demo_plant.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace host_teste {

struct Execucao {
    int codigo = -1;
    QString saida, erros;
};

// `ambiente`: variables set for this run only (e.g. TZ), beside those of the test.
inline Execucao r10(const QStringList& args, int limiteMs = 300000,
                    const QList<std::pair<QString, QString>>& ambiente = {})
{
    QProcess p;
    p.setProgram(QStringLiteral(R10_PROGRAMA));
    p.setArguments(args);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [nome, valor] : ambiente)
        env.insert(nome, valor);
    p.setProcessEnvironment(env);
    p.start();
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

inline QString ferramenta(const QString& programa, const QStringList& args, int* codigo = nullptr)
{
    QProcess p;
    p.start(programa, args);
    p.waitForFinished(120000);
    if (codigo)
        *codigo = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The demo plant of the tests: slaughter on 14/12/2026 (and a smaller day on the 13th).
class PlantaDemo {
public:
    static PlantaDemo& instancia()
    {
        static PlantaDemo p;
        return p;
    }
    QString banco() const { return m_dir.filePath(QStringLiteral("planta.db")); }
    const plantdb::DemoSummary& resumo() const { return m_resumo; }

private:
    PlantaDemo()
    {
        plantdb::DemoOptions o;
        o.heads = 240;
        o.date = QDate(2026, 12, 14);
        m_resumo = plantdb::buildDemoPlant(banco(), o);
    }
    QTemporaryDir m_dir;
    plantdb::DemoSummary m_resumo;
};

} // namespace host_teste
