// r10 arquivo: the pH register of every production line and slaughter date of a period, one
// archival PDF (PDF/A-1b) each, with a manifest of what the folder holds (exportacao/Arquivo.h).
// The command reads the period, the folder and the lines, and reports what the archive did.
#include "LinhaComando.h"

#include "exportacao/Arquivo.h"
#include "exportacao/SessaoRelatorio.h"
#include "platform/db/date_time.h"
#include "platform/db/db_error.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

struct Opcoes {
    QString db;
    double empresa = 1;
    exportacao::PedidoArquivo pedido;
};

Opcoes leOpcoes(const Argumentos& args)
{
    Opcoes o;
    const OpcoesBanco banco = leBanco(args);
    o.db = banco.banco;
    o.empresa = banco.empresa;
    o.pedido.refazer = args.tem(QStringLiteral("refazer"));
    const std::optional<QString> de = args.valorNaoVazio(QStringLiteral("de"));
    const std::optional<QString> ate = args.valorNaoVazio(QStringLiteral("ate"));
    if (!de || !ate)
        throw ErroArgumento(QStringLiteral("faltam --de e --ate"));
    o.pedido.de = leData(QStringLiteral("--de"), *de);
    o.pedido.ate = leData(QStringLiteral("--ate"), *ate);
    o.pedido.pasta = args.valorNaoVazio(QStringLiteral("pasta")).value_or(QString());
    if (o.pedido.pasta.isEmpty())
        throw ErroArgumento(QStringLiteral("falta --pasta PASTA"));
    if (o.pedido.ate < o.pedido.de)
        throw ErroArgumento(QStringLiteral("--ate é anterior a --de"));
    for (const QString& lista : args.valores(QStringLiteral("linha")))
        for (const QString& id : lista.split(u',', Qt::SkipEmptyParts))
            o.pedido.linhas.push_back(leIdentificador(QStringLiteral("--linha"), id.trimmed()));
    return o;
}

int executaArquivo(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    const Opcoes o = leOpcoes(args);
    const TConfiguracaoLibrary config = configuracaoDoBanco(o.db);
    try {
        preparaBanco(config, err);
        exportacao::SessaoRelatorio sessao(config, o.empresa);
        const auto visiveis = sessao.linhas();
        for (double id : o.pedido.linhas) {
            if (std::none_of(visiveis.begin(), visiveis.end(), [id](const auto& l) { return l.first == id; })) {
                err << "r10 arquivo: --linha: a linha de produção " << citado(QString::number(id, 'g', 15))
                    << " não está na lista da janela\n";
                return 2;
            }
        }
        const exportacao::ResumoArquivo r =
            exportacao::arquiva(sessao, o.pedido, {err, isatty(fileno(stderr)) != 0, [&err](const QString& aviso) {
                                                       err << "r10 arquivo: " << aviso << "\n";
                                                       err.flush();
                                                   }});
        if (r.itens == 0) {
            out << "Nenhuma abertura de câmara de "
                << db::dateFromDayCount(o.pedido.de).toString(QStringLiteral("dd/MM/yyyy")) << " a "
                << db::dateFromDayCount(o.pedido.ate).toString(QStringLiteral("dd/MM/yyyy")) << ": nada a arquivar\n";
            return NadaAImprimir;
        }
        out << "Arquivo em " << r.pasta << ": " << r.itens << " linha(s)/data(s); " << r.feitos << " gravado(s), "
            << r.pulados << " já arquivado(s), " << r.vazios << " sem nada a imprimir, " << r.falhas.size()
            << " com falha\n";
        if (r.refeitos > 0)
            out << "  " << r.refeitos << " refeito(s) porque os dados mudaram desde o arquivamento\n";
        for (const auto& [nome, motivo] : r.falhas)
            out << "  falhou " << nome << ": " << motivo << "\n";
        for (const QString& nome : r.foraDoManifesto)
            out << "  fora do manifesto: " << nome << " (alterado, um link ou não gravado por este programa)\n";
        if (!r.falhas.empty())
            return Falhou;
        return r.feitos + r.pulados == 0 ? NadaAImprimir : Feito; // nothing in the period
    } catch (const ErroArgumento& e) {
        err << "r10 arquivo: " << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const db::DatabaseError& e) {
        err << "r10 arquivo: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 arquivo: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoArquivo()
{
    return {
        "arquivo",
        "arquiva o R10 de um período em PDF/A, uma linha e data por arquivo",
        true,
        executaArquivo,
        false,
        QStringLiteral("--de dd/mm/aaaa --ate dd/mm/aaaa --pasta PASTA [--banco ARQUIVO] [--empresa N]\n"
                       "                   [--linha 11,21] [--refazer]"),
        QStringLiteral(
            "Arquiva o R10 - Registro de pH em Meias Carcaças de cada linha de produção e de cada data de\n"
            "abate do período que tem aberturas de câmara: um PDF/A por linha e data, R10_<linha>_<aaaa-mm-dd>.pdf,\n"
            "e o manifesto manifesto.csv (arquivo, linha, data, páginas, meias carcaças, impressão digital dos\n"
            "dados, SHA-256), refeito a cada execução a partir dos arquivos da pasta. Uma execução de cada vez\n"
            "por pasta: a segunda espera a primeira terminar."),
        junta({
            {
                {{QStringLiteral("de")}, QStringLiteral("dd/mm/aaaa"), QStringLiteral("primeiro dia do período")},
                {{QStringLiteral("ate")}, QStringLiteral("dd/mm/aaaa"), QStringLiteral("último dia do período")},
                {{QStringLiteral("pasta")},
                 QStringLiteral("PASTA"),
                 QStringLiteral("onde ficam os PDFs e o manifesto (criada se faltar)"),
                 {},
                 Completa::Pasta},
            },
            grupoBanco(),
            grupoEmpresa(),
            {
                {{QStringLiteral("linha")},
                 QStringLiteral("ID,ID"),
                 QStringLiteral("só estas linhas de produção (padrão: todas as que a sessão vê)"),
                 {QStringLiteral("linhas"), QStringLiteral("line")}},
                {{QStringLiteral("refazer")},
                 {},
                 QStringLiteral("refaz todos os arquivos (padrão: pula os já arquivados, íntegros e cujos\n"
                                "dados não mudaram; um dia cujos dados mudaram é refeito e a saída diz isso)")},
            },
        }),
        {},
        {QStringLiteral("r10 arquivo --de 01/12/2026 --ate 31/12/2026 --pasta /srv/r10/2026-12")},
        QStringLiteral("Uma linha e data que falha aparece no resumo e as outras seguem (saída 1). Sem nenhuma\n"
                       "linha e data com aberturas de câmara no período, a saída é 3."),
    };
}
