// r10: the command line of the R10 report library. Comandos.cpp lists the commands; each
// command's own file declares its options and runs it. This program finds the command named
// first, parses the rest against its options (LinhaComando.cpp), answers --help and --version
// before any Qt application exists, prepares what Qt needs to run without a display, and runs
// the command, every failure ending as a message and an exit code.
#include "LinhaComando.h"

#include "platform/report/allocator.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>

namespace {

bool semTela() { return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

// Qt asks for a runtime folder and warns when XDG_RUNTIME_DIR is unset (cron, ssh, a
// container): the program then gets a private one of its own (mode 0700), removed at exit.
std::unique_ptr<QTemporaryDir> pastaDeExecucao()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return nullptr;
    auto pasta = std::make_unique<QTemporaryDir>();
    if (!pasta->isValid())
        return nullptr;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pasta->path()));
    return pasta;
}

int executa(const Comando& c, const QString& nome, const QStringList& argumentos, int argc, char** argv,
            QTextStream& out, QTextStream& err)
{
    std::unique_ptr<Argumentos> args;
    try {
        args = std::make_unique<Argumentos>(c, argumentos);
    } catch (const ErroArgumento& e) {
        err << "r10 " << nome << ": " << QString::fromUtf8(e.what()) << "\n'r10 " << nome
            << " --help' mostra as opções.\n";
        return ArgumentosInvalidos;
    }
    if (args->ajuda()) {
        out << textoAjuda(c);
        return Feito;
    }
    if (args->versao()) {
        out << textoVersao();
        return Feito;
    }

    std::unique_ptr<QTemporaryDir> pasta;
    if (c.precisaJanelas) {
        const bool semPlataforma = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
        if (c.mostraJanelas && semPlataforma && semTela()) {
            err << "r10 " << nome << ": não há tela para mostrar a janela (DISPLAY não definido)\n";
            return Falhou;
        }
        // A command that runs the report window without showing it needs no display: it runs
        // offscreen whatever the environment names (an X platform without a display would abort
        // the program).
        if (!c.mostraJanelas)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        pasta = pastaDeExecucao();
    }
    // No exception ends the process: a failure is a message and its exit code.
    try {
        // Only the commands that run windows need the GUI application object.
        std::unique_ptr<QCoreApplication> app = c.precisaJanelas ? std::make_unique<QApplication>(argc, argv)
                                                                 : std::make_unique<QCoreApplication>(argc, argv);
        const int codigo = c.executa(*args, out, err);
        out.flush();
        if (std::fflush(stdout) != 0) { // a full disk or closed pipe on the standard output
            err << "r10 " << nome << ": não foi possível escrever a saída padrão\n";
            return Falhou;
        }
        return codigo;
    } catch (const ErroArgumento& e) {
        out.flush();
        err << "r10 " << nome << ": " << QString::fromUtf8(e.what()) << "\n";
        return ArgumentosInvalidos;
    } catch (const std::exception& e) {
        out.flush();
        err << "r10 " << nome << ": " << QString::fromUtf8(e.what()) << "\n";
    } catch (...) {
        err << "r10 " << nome << ": erro inesperado\n";
    }
    return Falhou;
}

} // namespace

int main(int argc, char** argv)
{
    // Past a file-size limit a write fails (and is reported) instead of killing the process
    // with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    report::tuneAllocator();
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList argumentos;
    for (int i = 1; i < argc; ++i)
        argumentos << QString::fromLocal8Bit(argv[i]);
    if (argumentos.isEmpty()) {
        err << textoAjudaGeral();
        return ArgumentosInvalidos;
    }
    const QString nome = argumentos.takeFirst();
    if (nome == u"--help" || nome == u"-h") {
        out << textoAjudaGeral();
        return Feito;
    }
    if (nome == u"--version") {
        out << textoVersao();
        return Feito;
    }
    for (const Comando& c : comandos()) {
        if (nome == QString::fromUtf8(c.nome)) {
            const int codigo = executa(c, nome, argumentos, argc, argv, out, err);
            out.flush();
            err.flush();
            return codigo;
        }
    }
    err << "r10: comando desconhecido: " << citado(nome) << "\n'r10 --help' lista os comandos.\n";
    return ArgumentosInvalidos;
}
