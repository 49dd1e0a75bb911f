#pragma once
// The archive of the pH register: for every production line and slaughter date of a period with
// chamber openings, one archival PDF (PDF/A-1b) made by the report window's own run and
// production, and a manifest of what the folder holds. Each file carries what it covers and a
// fingerprint of the data it was made from; a rerun skips a file only when it is intact and the
// data are unchanged. The folder is locked for the run, and the manifest is rebuilt from the files.
// A file is read and checked again whenever its device, inode, size, modification or status-change
// time differs from those recorded (in .manifesto.estado) when it was written or last checked.

#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <QTextStream>

#include <functional>
#include <utility>
#include <vector>

namespace exportacao {

class SessaoRelatorio;

struct PedidoArquivo {
    QString pasta;              // where the PDFs and manifesto.csv go (made when missing)
    double de = 0, ate = 0;     // the period, day counts
    std::vector<double> linhas; // the lines to archive; empty: every line of the session's list
    bool refazer = false;       // make every file again, archived or not
    double empresa = 1;         // the session's company
    QTimeZone fuso;             // the plant's zone: the files state their dates with its offset
    QString bancoEmbutido;      // the embedded database's file; empty for a database on a server
};

struct ResumoArquivo {
    QString pasta;                                   // the folder, as an absolute path
    int itens = 0;                                   // lines and dates of the period with chamber openings
    int feitos = 0;                                  // files written
    int refeitos = 0;                                // of those, files remade because their data changed
    int pulados = 0;                                 // already archived, intact and with the same data
    int vazios = 0;                                  // nothing to print
    std::vector<std::pair<QString, QString>> falhas; // file name and what went wrong
    QStringList foraDoManifesto; // files of the folder with the archive's names that are not its own
};

// How the run reports as it goes: `progresso` gets a bar (on a terminal) or one line per file;
// `aviso` gets each notice (waiting for another run on the folder, temporary files removed, the
// manifest rebuilt).
struct AcompanhamentoArquivo {
    QTextStream& progresso;
    bool terminal = false;
    std::function<void(const QString&)> aviso;
};

// Archives the period at pedido.pasta. With no line and date to archive, returns at once with
// itens 0 and touches nothing. A line and date that fails goes to falhas and the others go on;
// throws when the folder cannot be made or the manifest cannot be written.
ResumoArquivo arquiva(SessaoRelatorio& sessao, const PedidoArquivo& pedido, const AcompanhamentoArquivo& acompanha);

} // namespace exportacao
