#include "Comandos.h"

#include "platform/plantdb/commands.h"

Comando comandoPdf(); // ComandoPdf.cpp
Comando comandoArquivo(); // ComandoArquivo.cpp
Comando comandoPlanilha(); // ComandoPlanilha.cpp

const std::vector<Comando>& comandos()
{
    static const std::vector<Comando> lista = {
        comandoPdf(),
        comandoArquivo(),
        comandoPlanilha(),
        {"demo-db", "cria um banco da planta de demonstração", false, plantdb::demoDbCommand},
        {"sql", "executa SQL Oracle num banco da planta", false,
         [](const QStringList& args, QTextStream& out, QTextStream& err) { return plantdb::sqlCommand(args, out, err); }},
    };
    return lista;
}
