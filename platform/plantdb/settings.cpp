// The role password of the embedded plant database, from the environment, the settings files or
// the demo default.
#include "settings.h"

#include "platform/db/settings_files.h"

#include <QSettings>

namespace plantdb {

QString rolePassword()
{
    const QString fromEnv = qEnvironmentVariable(kRolePasswordVariable);
    if (!fromEnv.isEmpty())
        return fromEnv;
    // The last file that sets it wins, as for the data module's settings.
    QString fromFile;
    for (const QString& file : db::settingsFiles()) {
        const QSettings ini(file, QSettings::IniFormat);
        const QString v = ini.value(QString::fromLatin1(kRolePasswordKey)).toString();
        if (!v.isEmpty())
            fromFile = v;
    }
    return fromFile.isEmpty() ? QString::fromLatin1(kDemoRolePassword) : fromFile;
}

} // namespace plantdb
