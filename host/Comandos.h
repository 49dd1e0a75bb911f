#pragma once
// The subcommands of r10. Each returns the process exit code: 0 done, 1 failed, 2 bad arguments.

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

struct Comando {
    const char* nome;
    const char* resumo;
    bool precisaJanelas; // runs windows (the GUI application object)
    std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)> executa;
    // Shows its windows to a person: needs a display. A command that runs windows without
    // showing them runs offscreen whatever QT_QPA_PLATFORM says.
    bool mostraJanelas = false;
};

const std::vector<Comando>& comandos();
