#pragma once
// A small demo plant in a temporary folder, shared by the tests of one binary, and the settings
// text that points the library at it.

#include "data/Configuracao.h"
#include "platform/plantdb/demo_plant.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace biblioteca_teste {

class PlantaDemo {
public:
    static PlantaDemo& instancia()
    {
        static PlantaDemo p;
        return p;
    }

    QString caminho() const { return m_dir.filePath(QStringLiteral("planta.db")); }
    QString pasta() const { return m_dir.path(); }

    // The library's settings for this plant.
    TConfiguracaoLibrary configuracao() const
    {
        TConfiguracaoLibrary c = TConfiguracaoLibrary::Padrao();
        c.Database = caminho();
        return c;
    }

    // The text a host hands to DBSyncXE; empresa < 0 leaves "DEFAULT COMPANY" out.
    std::string textoConexao(int empresa, const QString& banco = {}) const
    {
        std::string t = "SERVER NAME=" + (banco.isEmpty() ? caminho() : banco).toStdString() +
                        "\r\nUSER NAME=TAVRO\r\nPASSWORD=\r\n";
        if (empresa >= 0)
            t += "DEFAULT COMPANY=" + std::to_string(empresa) + "\r\n";
        return t;
    }

private:
    PlantaDemo()
    {
        plantdb::DemoOptions o;
        o.heads = 40;
        o.rolePassword = TConfiguracaoLibrary::Padrao().SenhaRole;
        plantdb::buildDemoPlant(caminho(), o);
    }

    QTemporaryDir m_dir;
};

} // namespace biblioteca_teste
