// r10 planilha: the rows of the pH register as a spreadsheet (exportacao/PlanilhaRegistro.h).
// The command sets the report window's controls with the filters of r10 pdf, runs its query
// steps, and writes the rows of the data sets the printed form prints.
#include "LinhaComando.h"

#include "exportacao/PlanilhaRegistro.h"
#include "exportacao/SessaoRelatorio.h"
#include "platform/db/db_error.h"
#include "platform/db/format_settings.h"
#include "platform/io/output_guard.h"

#include <QFileInfo>

#include <optional>

namespace {

int executaPlanilha(const Argumentos& args, QTextStream& out, QTextStream& err)
{
    db::FormatSettings::current().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    const OpcoesBanco opcoesBanco = leBanco(args);
    const OpcoesFiltros o = leFiltros(args);
    const QString saidaDada = args.valorNaoVazio(QStringLiteral("saida")).value_or(QString());
    const QString sufixo = QFileInfo(saidaDada).suffix().toLower();
    if (saidaDada.isEmpty() || (sufixo != u"xlsx" && sufixo != u"csv"))
        throw ErroArgumento(QStringLiteral("falta -o ARQUIVO.xlsx ou -o ARQUIVO.csv"));
    const TConfiguracaoLibrary config = configuracaoDoBanco(opcoesBanco.banco);
    try {
        preparaBanco(config, err);
        exportacao::SessaoRelatorio sessao(config, opcoesBanco.empresa);
        if (o.linha && !sessao.escolheLinha(*o.linha)) {
            err << "r10 planilha: --linha: a linha de produção " << citado(QString::number(*o.linha, 'g', 15))
                << " não está na lista da janela\n";
            return ArgumentosInvalidos;
        }
        const std::optional<double> data = o.data ? o.data : exportacao::ultimoAbate(sessao.conexao(), sessao.linha());
        sessao.defineFiltros(data.value_or(0), o.filtros);
        if (!data || !sessao.consulta()) {
            err << "r10 planilha: Nenhum Mapeamento Encontrado Nesta Data!\n";
            return NadaAImprimir;
        }
        const QString saida = QFileInfo(saidaDada).absoluteFilePath();
        for (const QString& nome : exportacao::arquivosDaPlanilha(saida)) {
            if (const QString entrada = io::protectedInputAt(nome); !entrada.isEmpty()) {
                err << "r10 planilha: a saída " << nome << " é " << entrada << "; escolha outro arquivo\n";
                return ArgumentosInvalidos;
            }
        }
        const std::size_t meias = exportacao::gravaPlanilhaDoRegistro(sessao, o.filtros, *data, saida);
        if (QFileInfo(saida).suffix().toLower() == u"xlsx")
            out << "Planilha gravada em " << saida;
        else
            out << "CSV gravado em " << saida << " (e -totais-camaras.csv, -total-geral.csv)";
        out << " (" << meias << " meias carcaças)\n";
        return Feito;
    } catch (const ErroArgumento& e) {
        err << "r10 planilha: " << QString::fromUtf8(e.what()) << "\n";
        return 2;
    } catch (const db::DatabaseError& e) {
        err << "r10 planilha: " << e.message() << "\n";
    } catch (const std::exception& e) {
        err << "r10 planilha: " << QString::fromUtf8(e.what()) << "\n";
    }
    return 1;
}

} // namespace

Comando comandoPlanilha()
{
    return {
        "planilha",
        "grava as linhas do R10 numa planilha XLSX ou CSV",
        true,
        executaPlanilha,
        false,
        QStringLiteral("-o ARQUIVO.xlsx|ARQUIVO.csv [--banco ARQUIVO] [--empresa N] [filtros]"),
        QStringLiteral("Grava as linhas do R10 - Registro de pH em Meias Carcaças numa planilha, com os filtros do\n"
                       "r10 pdf: as meias carcaças, os totais de cada abertura de câmara e o total geral."),
        junta({
            {{{QStringLiteral("o"), QStringLiteral("saida")},
              QStringLiteral("ARQUIVO"),
              QStringLiteral(".xlsx: uma pasta de trabalho com as três folhas, números e datas como tais;\n"
                             ".csv: UTF-8, separador ';': ARQUIVO.csv com as meias carcaças,\n"
                             "ARQUIVO-totais-camaras.csv e ARQUIVO-total-geral.csv ao lado, gravados\n"
                             "juntos (os três ou nenhum)"),
              {QStringLiteral("output")},
              Completa::Arquivo}},
            grupoBanco(),
            grupoEmpresa(),
            grupoFiltros(),
        }),
        {},
        {QStringLiteral("r10 planilha -o R10.xlsx --banco planta.db --linha 11 --data 14/12/2026")},
        QStringLiteral("A primeira linha de cada folha e de cada arquivo diz o formulário, a linha, a data e os\n"
                       "filtros. No CSV, um texto que uma planilha tomaria por fórmula vem depois de um apóstrofo,\n"
                       "e um código ou identificação que ela leria como número vem como a fórmula =\"…\" do texto."),
    };
}
