// The role password of the embedded plant database, from the environment, the settings file or
// the demo default.
#include "settings.h"

#include <QSettings>

namespace plantdb {

QString rolePassword()
{
    const QString fromEnv = qEnvironmentVariable(kRolePasswordVariable);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString file = qEnvironmentVariable(kSettingsFileVariable);
    if (!file.isEmpty()) {
        const QSettings ini(file, QSettings::IniFormat);
        const QString v = ini.value(QString::fromLatin1(kRolePasswordKey)).toString();
        if (!v.isEmpty())
            return v;
    }
    return QString::fromLatin1(kDemoRolePassword);
}

} // namespace plantdb
