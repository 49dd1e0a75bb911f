// Masks password values in texts that quote connection settings (see password_mask.h).
#include "password_mask.h"

#include <QRegularExpression>

namespace db {

QString maskPasswords(const QString& text)
{
    const QRegularExpression key(QStringLiteral("(PASSWORD|PWD)(\\s*=)[^;\\r\\n]*"),
                                 QRegularExpression::CaseInsensitiveOption);
    QString masked = text;
    masked.replace(key, QStringLiteral("\\1\\2********"));
    return masked;
}

} // namespace db
