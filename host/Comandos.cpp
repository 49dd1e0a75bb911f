#include "Comandos.h"

const std::vector<Comando>& comandos()
{
    static const std::vector<Comando> lista = {
    };
    return lista;
}
