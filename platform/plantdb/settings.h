#pragma once
// Settings of the embedded plant database: the password of the role TAVRO_USER.
//
// The password is read, in this order, from the environment variable R10_TAVRO_USER_PASSWORD,
// from the key "Database/RolePassword" of the settings files (db::settingsFiles(): the last
// that sets it), and otherwise it is the demo default kDemoRolePassword. A demo database built
// with one password accepts SET ROLE only with that password; the database itself keeps a
// salted hash of it, never the password.

#include "platform/db/role_password.h"

#include <QString>

namespace plantdb {

inline constexpr const char* kRoleName = "TAVRO_USER";
using db::kDemoRolePassword; // the demo default: not a secret, a real site sets its own
using db::kRolePasswordKey;
using db::kRolePasswordVariable;
using db::kSettingsFileVariable;

// The role password from the settings (see above). Throws std::runtime_error when a settings
// file cannot be read (db::settingsFiles()).
QString rolePassword();

// The account that owns the plant's schemas: it may change tables and read them without the
// role, as the owner of an Oracle schema can.
using db::kOwnerAccount;

} // namespace plantdb
