#pragma once
// The subcommands of r10. Each returns the process exit code: 0 done, 1 failed, 2 bad arguments.

#include <QStringList>
#include <QTextStream>

#include <functional>
#include <vector>

struct Comando {
    const char* nome;
    const char* resumo;
    bool precisaJanelas; // runs the report window (offscreen when there is no display)
    std::function<int(const QStringList& args, QTextStream& out, QTextStream& err)> executa;
    bool mostraJanelas = false; // shows windows to a person: needs a display, never offscreen
};

const std::vector<Comando>& comandos();
