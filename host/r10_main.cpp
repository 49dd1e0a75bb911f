// r10: the command line of the R10 report library. Comandos.cpp lists the commands; each
// command's own file declares its options and runs it. This program finds the command named
// first, parses the rest against its options (LinhaComando.cpp), answers --help and --version
// before any Qt application exists, prepares what Qt needs to run without a display, and runs
// the command, every failure ending as a message and an exit code.
#include "LinhaComando.h"

#include "platform/io/signal_cleanup.h"
#include "platform/report/allocator.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool semTela() { return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"); }

// Qt asks for a runtime folder and warns when XDG_RUNTIME_DIR is unset (cron, ssh, a
// container) or unusable (not a folder of this user with mode 0700): the program then gets a
// private one of its own (mode 0700), removed at exit and on SIGINT, SIGTERM and SIGHUP. Its name
// carries the process id, so that the folders of runs that were killed are cleared by the next.
bool pastaDeExecucaoUsavel(const QByteArray& caminho)
{
    struct stat st { };
    return !caminho.isEmpty() && ::stat(caminho.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::getuid() && (st.st_mode & 0777) == 0700;
}

void removePastasAbandonadas()
{
    static const QRegularExpression nome(QStringLiteral("^r10-execucao-(\\d+)-\\w+$"));
    QDir tmp(QDir::tempPath());
    for (const QString& pasta : tmp.entryList({QStringLiteral("r10-execucao-*")}, QDir::Dirs | QDir::NoSymLinks)) {
        const auto m = nome.match(pasta);
        const pid_t pid = m.hasMatch() ? pid_t(m.captured(1).toLongLong()) : 0;
        struct stat st { };
        if (pid <= 0 || pid == ::getpid() || ::lstat(QFile::encodeName(tmp.filePath(pasta)).constData(), &st) != 0 ||
            st.st_uid != ::getuid())
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            QDir(tmp.filePath(pasta)).removeRecursively();
    }
}

std::unique_ptr<QTemporaryDir> pastaDeExecucao()
{
    if (pastaDeExecucaoUsavel(qgetenv("XDG_RUNTIME_DIR")))
        return nullptr;
    removePastasAbandonadas();
    auto pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/r10-execucao-") +
                                                 QString::number(::getpid()) + QStringLiteral("-XXXXXX"));
    if (!pasta->isValid())
        return nullptr;
    io::removeOnSignal(pasta->path());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(pasta->path()));
    return pasta;
}

// While the window application starts: Qt's messages are held back, and a platform that cannot
// start (a display that does not answer) ends the program with our message and exit code 1,
// not Qt's English text and an abort.
struct InicioDaTela {
    static inline QString comando;
    static inline QString pastaExecucao;
    static inline QList<std::pair<QtMsgType, QString>> retidas;
    static inline QtMessageHandler anterior = nullptr;

    static void trata(QtMsgType tipo, const QMessageLogContext&, const QString& texto)
    {
        if (tipo != QtFatalMsg) {
            retidas.append({tipo, texto});
            return;
        }
        const QString tela = qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ? qEnvironmentVariable("DISPLAY")
                                                                            : qEnvironmentVariable("WAYLAND_DISPLAY");
        QTextStream err(stderr);
        err << "r10 " << comando << ": não foi possível abrir a tela " << citado(tela)
            << " (o servidor gráfico não responde). Confira a variável DISPLAY ou abra a janela numa sessão "
               "com tela.\n";
        err.flush();
        if (!pastaExecucao.isEmpty())
            QDir(pastaExecucao).removeRecursively();
        std::fflush(nullptr);
        std::_Exit(Falhou);
    }

    explicit InicioDaTela(const QString& nome, const QTemporaryDir* pasta)
    {
        comando = nome;
        pastaExecucao = pasta ? pasta->path() : QString();
        anterior = qInstallMessageHandler(&InicioDaTela::trata);
    }
    ~InicioDaTela()
    {
        qInstallMessageHandler(anterior);
        const auto mensagens = std::exchange(retidas, {});
        for (const auto& [tipo, texto] : mensagens) {
            if (anterior)
                anterior(tipo, QMessageLogContext(), texto);
            else
                std::fprintf(stderr, "%s\n", qUtf8Printable(texto));
        }
    }
};

std::unique_ptr<QCoreApplication> criaAplicacao(const Comando& c, const QString& nome, const QTemporaryDir* pasta,
                                                int& argc, char** argv)
{
    if (!c.precisaJanelas)
        return std::make_unique<QCoreApplication>(argc, argv);
    const InicioDaTela inicio(nome, pasta);
    return std::make_unique<QApplication>(argc, argv);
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
        std::unique_ptr<QCoreApplication> app = criaAplicacao(c, nome, pasta.get(), argc, argv);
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
    // Ended by Ctrl+C, kill or a closed terminal: the outputs being written leave no temporary
    // file behind, nor the private runtime folder.
    io::installSignalCleanup();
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
    if (nome == u"--version" || nome == u"-V") {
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
