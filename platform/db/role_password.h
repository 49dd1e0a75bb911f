#pragma once
// The one rule for the password of a database role, wherever it is set or used (the data
// module's session set-up, the embedded database's tools): 1 to 128 characters, each a letter
// A-Z or a-z, a digit, "_", "$" or "#". The password enters the SET ROLE statement's text (the
// statement takes no bind parameters), so nothing that could change the statement may pass.

#include <QString>

namespace db {

// Where the role password and the settings file are found, the account that owns the plant's
// schemas, and the demo role password: one set for the data module and the embedded database.
inline constexpr const char* kRolePasswordVariable = "R10_TAVRO_USER_PASSWORD";
inline constexpr const char* kSettingsFileVariable = "R10_SETTINGS";
inline constexpr const char* kRolePasswordKey = "Database/RolePassword";
inline constexpr const char* kOwnerAccount = "TAVRO";
// The demo default: opens databases built without a configured password. Not a secret; a real
// site sets its own value.
inline constexpr const char* kDemoRolePassword = "TAVROUSERDEMO2026R10PLANTDB00";

inline bool isValidRolePassword(const QString& password)
{
    if (password.isEmpty() || password.size() > 128)
        return false;
    for (const QChar c : password) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                        u == u'$' || u == u'#';
        if (!ok)
            return false;
    }
    return true;
}

// The message for a password that breaks the rule; it never quotes the password.
inline QString invalidRolePasswordMessage()
{
    return QStringLiteral("Senha do papel TAVRO_USER inválida na configuração: use de 1 a 128 letras sem acento, "
                          "algarismos, _, $ ou #");
}

} // namespace db
