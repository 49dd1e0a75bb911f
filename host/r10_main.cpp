// r10: the command line of the R10 report library.
//   r10 pdf ...      writes the pH register as a PDF through the report window
//   r10 janela ...   opens the R10 window for a person through the shared library
//   r10 demo-db ...  builds an embedded demo plant database
//   r10 sql ...      runs Oracle SQL on an embedded plant database
// Each subcommand lives in a file of its own and is listed in kComandos.
#include "Comandos.h"

#include <QApplication>
#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

namespace {

void uso(QTextStream& err)
{
    err << "uso: r10 <comando> [opções]\n\ncomandos:\n";
    for (const Comando& c : comandos())
        err << "  " << c.nome << "\t" << c.resumo << "\n";
    err << "\n'r10 <comando> --help' mostra as opções de um comando.\n";
}

} // namespace

int main(int argc, char** argv)
{
    QTextStream err(stderr);
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
        uso(err);
        return argc < 2 ? 2 : 0;
    }
    // Past a file-size limit a write fails (and is reported) instead of killing the process
    // with the file half written.
    std::signal(SIGXFSZ, SIG_IGN);
    const QString nome = QString::fromLocal8Bit(argv[1]);
    for (const Comando& c : comandos()) {
        if (nome == c.nome) {
            const bool semPlataforma = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
            bool ajuda = false;
            for (int i = 2; i < argc; ++i)
                ajuda = ajuda || std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0;
            if (c.mostraJanelas && !ajuda && semPlataforma && qEnvironmentVariableIsEmpty("DISPLAY") &&
                qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
                err << "r10 " << nome << ": não há tela para mostrar a janela (DISPLAY não definido)\n";
                return 1;
            }
            // A command that runs the report window without showing it needs no display: it
            // runs offscreen whatever the environment names (an X platform without a display
            // would abort the program).
            if (c.precisaJanelas && (!c.mostraJanelas || (ajuda && semPlataforma)))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            // No exception ends the process: each command's failure is a message and exit 1.
            try {
                // Only the commands that run windows need the GUI application object.
                std::unique_ptr<QCoreApplication> app = c.precisaJanelas
                                                            ? std::make_unique<QApplication>(argc, argv)
                                                            : std::make_unique<QCoreApplication>(argc, argv);
                QStringList args = QCoreApplication::arguments().mid(2);
                QTextStream out(stdout);
                const int codigo = c.executa(args, out, err);
                out.flush();
                if (std::fflush(stdout) != 0) { // a full disk or closed pipe on the standard output
                    err << "r10 " << nome << ": não foi possível escrever a saída padrão\n";
                    return 1;
                }
                return codigo;
            } catch (const std::exception& e) {
                err << "r10 " << nome << ": " << QString::fromUtf8(e.what()) << "\n";
            } catch (...) {
                err << "r10 " << nome << ": erro inesperado\n";
            }
            err.flush();
            return 1;
        }
    }
    err << "r10: comando desconhecido: " << nome << "\n\n";
    uso(err);
    return 2;
}
