// A C++ host of the report library with its own QApplication, as the plant system is: it loads
// the plug-in with dlopen, calls the exports in one of the sequences below, prints each call's
// R10UltimoErro on standard output, and ends with or without dlclose and LibExit. The test suite
// runs it as a child process, so a crash at exit or a leaked password shows in its result.
//
// usage: hospedeiro_qt PLUGIN SEQUENCIA [ARQUIVO_DE_CONEXAO]
#include "library/R10RegistroPH.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

namespace {

using TDBSyncXE = void R10_CONVENCAO (*)(int32_t, int32_t, const char*);
using TSetEmpresa = void R10_CONVENCAO (*)(double);
using TEx = void R10_CONVENCAO (*)(int32_t, uint8_t);
using TLibExit = void R10_CONVENCAO (*)();
using TUltimoErro = const char* R10_CONVENCAO (*)();

const QString kTitulo = QStringLiteral("R10 - Registro de pH em Meias Carcaças");

struct Exportacoes {
    TDBSyncXE dbSync = nullptr;
    TSetEmpresa setEmpresa = nullptr;
    TEx abre = nullptr;
    TLibExit libExit = nullptr;
    TUltimoErro ultimoErro = nullptr;

    void relata(const char* chamada) const
    {
        const char* e = ultimoErro();
        std::printf("%s: %s\n", chamada, e ? e : "OK");
        std::fflush(stdout);
    }
};

std::vector<QWidget*> janelasR10()
{
    std::vector<QWidget*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == kTitulo)
            r.push_back(w);
    return r;
}

// Lets the event loop run for a moment (deferred deletions, queued events).
void esperaEventos(int ms)
{
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

// Clicks the named button of a report window, as a person does.
void clica(QWidget* janela, const char* botao)
{
    if (auto* b = janela->findChild<QAbstractButton*>(QLatin1String(botao)))
        b->click();
}

// Presses Sair on the first report window that shows up (for the modal call).
void fechaQuandoAparecer()
{
    auto* t = new QTimer;
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [t] {
        const auto j = janelasR10();
        if (j.empty())
            return;
        t->stop();
        t->deleteLater();
        clica(j.front(), "B_Sair");
    });
    t->start();
}

// Answers every message box the library shows, printing its text (a password must not be in it).
void respondeCaixas()
{
    auto* t = new QTimer(qApp);
    t->setInterval(20);
    QObject::connect(t, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* caixa = qobject_cast<QMessageBox*>(w); caixa && caixa->isVisible()) {
                std::printf("caixa: %s\n", caixa->text().toUtf8().constData());
                std::fflush(stdout);
                caixa->done(QMessageBox::Ok);
            }
    });
    t->start();
}

QByteArray leTexto(const char* caminho)
{
    if (!caminho)
        return {};
    QFile f(QString::fromLocal8Bit(caminho));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

int executa(const Exportacoes& x, const QString& sequencia, const QByteArray& texto, void* handle)
{
    if (sequencia == u"conexao") {
        x.dbSync(0, 0, texto.constData());
        x.relata("DBSyncXE");
        return 0;
    }
    if (sequencia == u"empresas") {
        x.dbSync(0, 0, texto.constData());
        x.relata("DBSyncXE");
        const struct {
            const char* nome;
            double valor;
        } casos[] = {
            {"NaN", std::numeric_limits<double>::quiet_NaN()},
            {"+Inf", std::numeric_limits<double>::infinity()},
            {"-Inf", -std::numeric_limits<double>::infinity()},
            {"0", 0.0},
            {"-1", -1.0},
            {"1e308", 1e308},
            {"2.5", 2.5},
            {"1", 1.0},
        };
        for (const auto& c : casos) {
            x.setEmpresa(c.valor);
            x.relata(QByteArray("SetEmpresa ").append(c.nome).constData());
        }
        x.libExit();
        x.relata("LibExit");
        return 0;
    }
    if (sequencia == u"outra-thread") {
        std::thread([&] {
            x.dbSync(0, 0, texto.constData());
            x.relata("DBSyncXE na outra thread");
        }).join();
        x.libExit();
        x.relata("LibExit");
        return 0;
    }
    if (sequencia == u"contrato" || sequencia == u"contrato-dlclose") {
        x.dbSync(0, 0, texto.constData());
        x.relata("DBSyncXE");
        fechaQuandoAparecer();
        x.abre(0, 1);
        x.relata("Ex_F_RMapaRegistroPHV6 modal");
        x.libExit();
        x.relata("LibExit");
        if (sequencia == u"contrato-dlclose" && dlclose(handle) != 0)
            return 5;
        return 0;
    }
    if (sequencia == u"sem-libexit") {
        x.dbSync(0, 0, texto.constData());
        x.relata("DBSyncXE");
        x.abre(0, 0);
        x.relata("Ex_F_RMapaRegistroPHV6 sem modo");
        esperaEventos(100);
        std::printf("janelas abertas: %zu\n", janelasR10().size());
        return 0; // neither LibExit nor dlclose: the process simply ends
    }
    if (sequencia == u"modeless-apos-libexit") {
        x.dbSync(0, 0, texto.constData());
        x.relata("DBSyncXE");
        x.abre(0, 0);
        x.relata("Ex_F_RMapaRegistroPHV6 sem modo");
        esperaEventos(100);
        QPointer<QWidget> janela = janelasR10().empty() ? nullptr : janelasR10().front();
        std::printf("janela antes de LibExit: %s\n", janela ? "aberta" : "nenhuma");
        x.libExit();
        x.relata("LibExit");
        esperaEventos(100);
        std::printf("janela depois de LibExit: %s\n", janela ? "aberta" : "fechada");
        // Whatever is left takes the person's clicks without harm.
        if (janela)
            for (const char* b : {"B_Visualiza", "B_Imprime", "B_Sair"}) {
                clica(janela, b);
                esperaEventos(50);
            }
        x.abre(0, 0);
        x.relata("Ex_F_RMapaRegistroPHV6 depois de LibExit");
        std::fflush(stdout);
        return 0;
    }
    std::fprintf(stderr, "sequência desconhecida\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "uso: hospedeiro_qt PLUGIN SEQUENCIA [ARQUIVO_DE_CONEXAO]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QString sequencia = QString::fromLocal8Bit(argv[2]);
    QByteArray texto = leTexto(argc > 3 ? argv[3] : nullptr);
    respondeCaixas();

    void* h = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 3;
    }
    std::printf("carregada\n");
    std::fflush(stdout);
    if (sequencia == u"carrega")
        return 0;
    if (sequencia == u"carrega-descarrega")
        return dlclose(h) == 0 ? 0 : 5;

    Exportacoes x;
    x.dbSync = reinterpret_cast<TDBSyncXE>(dlsym(h, "DBSyncXE"));
    x.setEmpresa = reinterpret_cast<TSetEmpresa>(dlsym(h, "SetEmpresa"));
    x.abre = reinterpret_cast<TEx>(dlsym(h, "Ex_F_RMapaRegistroPHV6"));
    x.libExit = reinterpret_cast<TLibExit>(dlsym(h, "LibExit"));
    x.ultimoErro = reinterpret_cast<TUltimoErro>(dlsym(h, "R10UltimoErro"));
    if (!x.dbSync || !x.setEmpresa || !x.abre || !x.libExit || !x.ultimoErro) {
        std::fprintf(stderr, "exportações faltando\n");
        return 4;
    }
    return executa(x, sequencia, texto, h);
}
