#pragma once
// Settings of the embedded plant database: the password of the role TAVRO_USER.
//
// The password is read, in this order, from the environment variable R10_TAVRO_USER_PASSWORD,
// from the key "Database/RolePassword" of the INI file named by the environment variable
// R10_SETTINGS, and otherwise it is the demo default kDemoRolePassword. A demo database built
// with one password accepts SET ROLE only with that password; the database itself keeps a
// salted hash of it, never the password.

#include <QString>

namespace plantdb {

inline constexpr const char* kRoleName = "TAVRO_USER";
inline constexpr const char* kRolePasswordVariable = "R10_TAVRO_USER_PASSWORD";
inline constexpr const char* kSettingsFileVariable = "R10_SETTINGS";
inline constexpr const char* kRolePasswordKey = "Database/RolePassword";

// The demo default: opens databases built without a configured password. Not a secret; a real
// site sets its own value.
inline constexpr const char* kDemoRolePassword = "TAVROUSERDEMO2026R10PLANTDB00";

// The role password from the settings (see above).
QString rolePassword();

// The account that owns the plant's schemas: it may change tables and read them without the
// role, as the owner of an Oracle schema can.
inline constexpr const char* kOwnerAccount = "TAVRO";

} // namespace plantdb
