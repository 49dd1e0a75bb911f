#include "Comandos.h"

#include "data/U_Global_Library.h"
#include "platform/plantdb/commands.h"

#include <memory>

Comando comandoPdf();      // ComandoPdf.cpp
Comando comandoArquivo();  // ComandoArquivo.cpp
Comando comandoPlanilha(); // ComandoPlanilha.cpp
Comando comandoJanela();   // ComandoJanela.cpp
Comando comandoGrafico();  // ComandoGrafico.cpp

const std::vector<Comando>& comandos()
{
    static const std::vector<Comando> lista = {
        comandoPdf(),
        comandoArquivo(),
        comandoPlanilha(),
        comandoJanela(),
        comandoGrafico(),
        {"demo-db", "cria um banco da planta de demonstração", false, plantdb::demoDbCommand},
        {"sql", "executa SQL Oracle num banco da planta", false,
         [](const QStringList& args, QTextStream& out, QTextStream& err) {
             // Without --db: the database of the library's settings when it is not the
             // embedded one, opened as the data module opens its main connection.
             std::unique_ptr<TGlobal_Library> modulo;
             return plantdb::sqlCommand(args, out, err, [&](double empresa) -> db::DriverSession* {
                 const TConfiguracaoLibrary config = TConfiguracaoLibrary::Carrega();
                 if (config.Driver.compare(u"SQLite", Qt::CaseInsensitive) == 0)
                     return nullptr;
                 modulo = std::make_unique<TGlobal_Library>(config);
                 modulo->DBXConnection.setParam(QStringLiteral("DEFAULT COMPANY"), QString::number(empresa, 'g', 15));
                 modulo->DBXConnection.open();
                 return modulo->DBXConnection.session();
             });
         }},
    };
    return lista;
}
