#pragma once
// What the r10 commands that open the plant database share: which database they open (one rule
// for a configured one), the line of --linha checked against the window's list, and the output
// checked against the files the session must never replace.

#include "data/Configuracao.h"

#include <QString>
#include <QTextStream>

#include <optional>
#include <vector>

namespace exportacao {
class SessaoRelatorio;
}

// The database a command opens: `banco` (a plant database file, which must exist: ErroArgumento
// otherwise) or, when empty, the configured one. Creates nothing.
TConfiguracaoLibrary configuracaoDoBanco(const QString& banco);

// One rule for an embedded database file that does not exist: only the demo database at its own
// default path is built (with a notice on `aviso`); any other name is an error that names it.
void preparaBanco(const TConfiguracaoLibrary& config, QTextStream& aviso);

// Picks the line of --linha in the window's list; ErroArgumento when the list does not hold it
// (the lines the session may see). Nothing when no line was given.
void escolheLinhaDada(exportacao::SessaoRelatorio& sessao, const std::optional<double>& linha);
// ErroArgumento for the first line of `linhas` that the window's list does not hold.
void exigeLinhasNaLista(exportacao::SessaoRelatorio& sessao, const std::vector<double>& linhas);

// ErroArgumento when writing `saida` would replace a file the program reads (the open database,
// its journal), by any spelling of its path or through a link. Call it once the session is open.
void verificaSaida(const QString& saida);
