// The installed tree's layout as the build configured it (folders relative to the prefix), and
// the tests that tell an installed program from one in a build tree.
#include "data/Instalacao.h"

#include "data/LogNotificacoes.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef R10_INSTALL_BINDIR
#error "R10_INSTALL_BINDIR and R10_INSTALL_PLUGINDIR come from the build (cmake/Install.cmake)"
#endif

namespace instalacao {

namespace {

QString noPrefixo(const QString& prefixo, const char* relativo)
{
    return QDir::cleanPath(prefixo + u'/' + QString::fromUtf8(relativo));
}

} // namespace

QString prefixo()
{
    const QString programa = TLogNotificacoes::CaminhoExecutavelHost();
    if (programa.isEmpty())
        return {};
    // /proc/self/exe is the program's real path (links resolved), so a link to it elsewhere
    // still finds the tree the program came with.
    const QString pasta = QDir::cleanPath(QFileInfo(programa).absolutePath());
    const QString bin = u'/' + QDir::cleanPath(QString::fromUtf8(R10_INSTALL_BINDIR));
    if (!pasta.endsWith(bin))
        return {};
    QString raiz = pasta.left(pasta.size() - bin.size());
    if (raiz.isEmpty())
        raiz = QStringLiteral("/");
    const QString plugin = noPrefixo(raiz, R10_INSTALL_PLUGINDIR) + u'/' + QString::fromLatin1(kArquivoPlugin);
    return QFileInfo(plugin).isFile() ? raiz : QString();
}

QString caminhoPlugin()
{
    const QString raiz = prefixo();
    if (raiz.isEmpty())
        return {};
    return noPrefixo(raiz, R10_INSTALL_PLUGINDIR) + u'/' + QString::fromLatin1(kArquivoPlugin);
}

QString pastaDadosUsuario()
{
    // The application name of the process may be the plant system's own; the demo data belong
    // to r10 whichever program loaded the library.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/r10");
}

} // namespace instalacao
