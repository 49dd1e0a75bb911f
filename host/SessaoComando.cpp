// The database a command opens and the checks that every command reading the register makes
// the same way: the line given against the window's list, the output against the open database.
#include "SessaoComando.h"
#include "LinhaComando.h"

#include "exportacao/SessaoRelatorio.h"
#include "platform/io/output_guard.h"
#include "platform/plantdb/demo_plant.h"

#include <QFileInfo>

#include <algorithm>

namespace {

ErroArgumento linhaForaDaLista(double linha)
{
    return ErroArgumento(QStringLiteral("--linha: a linha de produção %1 não está na lista da janela")
                             .arg(citado(QString::number(linha, 'g', 15))));
}

} // namespace

TConfiguracaoLibrary configuracaoDoBanco(const QString& banco)
{
    TConfiguracaoLibrary config = TConfiguracaoLibrary::Carrega();
    if (!banco.isEmpty()) {
        const QFileInfo arquivo(banco);
        if (arquivo.isDir())
            throw ErroArgumento(QStringLiteral("--banco: %1 é uma pasta; informe o arquivo do banco da planta")
                                    .arg(citado(banco, 200)));
        if (!arquivo.isFile())
            throw ErroArgumento(QStringLiteral("--banco: banco não encontrado: %1").arg(citado(banco, 200)));
        config.Driver = QStringLiteral("SQLite");
        config.Database = banco;
    }
    return config;
}

void preparaBanco(const TConfiguracaoLibrary& config, QTextStream& aviso)
{
    if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) != 0 || QFileInfo(config.Database).isFile())
        return;
    // Only the demo database at its own default path is made here; a configured name that does
    // not exist is a mistake to report, not a reason to print invented data.
    if (!config.BancoDemonstracao())
        throw std::runtime_error(QStringLiteral("o banco configurado não existe: %1 (R10_DB_NAME ou Database/Name)")
                                     .arg(citado(config.Database, 200))
                                     .toStdString());
    aviso << "criando o banco de demonstração em " << config.Database << "\n";
    aviso.flush();
    plantdb::DemoOptions demo;
    demo.rolePassword = config.SenhaRole;
    plantdb::buildDemoPlant(config.Database, demo);
}

void escolheLinhaDada(exportacao::SessaoRelatorio& sessao, const std::optional<double>& linha)
{
    if (linha && !sessao.escolheLinha(*linha))
        throw linhaForaDaLista(*linha);
}

void exigeLinhasNaLista(exportacao::SessaoRelatorio& sessao, const std::vector<double>& linhas)
{
    const auto visiveis = sessao.linhas();
    for (double id : linhas)
        if (std::none_of(visiveis.begin(), visiveis.end(), [id](const auto& l) { return l.first == id; }))
            throw linhaForaDaLista(id);
}

void verificaSaida(const QString& saida)
{
    if (const QString entrada = io::protectedInputAt(saida); !entrada.isEmpty())
        throw ErroArgumento(QStringLiteral("a saída %1 é %2; escolha outro arquivo").arg(citado(saida, 200), entrada));
}
