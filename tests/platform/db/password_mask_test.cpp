// The password mask over every shape a settings text or connect string takes.
#include "platform/db/password_mask.h"

#include <gtest/gtest.h>

namespace {

TEST(PasswordMask, ValueMaskedWhateverSeparatesTheKeys)
{
    struct Case {
        const char* name;
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"lines", "SERVER NAME=P\r\nUSER NAME=u\r\nPASSWORD=s3cr3t\r\nDEFAULT COMPANY=1",
         "SERVER NAME=P\r\nUSER NAME=u\r\nPASSWORD=********\r\nDEFAULT COMPANY=1"},
        {"semicolons", "SERVER NAME=P;USER NAME=u;PASSWORD=s3cr3t;DEFAULT COMPANY=1",
         "SERVER NAME=P;USER NAME=u;PASSWORD=********;DEFAULT COMPANY=1"},
        {"one line with spaces", "SERVER NAME=P USER NAME=u PASSWORD=s3 cr3t DEFAULT COMPANY=1",
         "SERVER NAME=P USER NAME=u PASSWORD=********"},
        {"lower case and blank before =", "password =abc\npwd=x;Pwd\t=y",
         "password =********\npwd=********;Pwd\t=********"},
        {"names ending in PASSWORD", "RolePassword=R0LE\nR10_DB_PASSWORD=db",
         "RolePassword=********\nR10_DB_PASSWORD=********"},
        {"value with =", "PASSWORD=a=b;X=1", "PASSWORD=********;X=1"},
        {"empty value", "PASSWORD=\nX=1", "PASSWORD=********\nX=1"},
        {"quoted in a message", "cannot open database \"x;PASSWORD=s3cr3t;DEFAULT COMPANY=1\": no such file",
         "cannot open database \"x;PASSWORD=********;DEFAULT COMPANY=1\": no such file"},
        {"nothing to mask", "SERVER NAME=P\nUSER NAME=u", "SERVER NAME=P\nUSER NAME=u"},
        {"the word alone", "senha (PASSWORD) vazia", "senha (PASSWORD) vazia"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(db::maskPasswords(QString::fromUtf8(c.text)).toStdString(), c.masked);
    }
}

} // namespace
