#pragma once
// Runs part of a test under another local time zone: sets TZ for this process and restores it on
// leaving, so every conversion to and from local time sees the zone a plant machine has. The
// zones of the table reach from UTC-12 to UTC+14, with the Brazilian ones that keep (or kept)
// daylight saving time and one whose offset is not whole hours.

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace teste {

inline constexpr const char* kFusosHorarios[] = {"UTC",          "America/Sao_Paulo",  "America/Cuiaba",
                                                 "Asia/Kolkata", "Pacific/Kiritimati", "Etc/GMT+12"};

class FusoHorarioLocal {
public:
    explicit FusoHorarioLocal(const char* zona) : m_tinha(qEnvironmentVariableIsSet("TZ")), m_anterior(qgetenv("TZ"))
    {
        qputenv("TZ", zona);
        tzset();
    }
    ~FusoHorarioLocal()
    {
        if (m_tinha)
            qputenv("TZ", m_anterior);
        else
            qunsetenv("TZ");
        tzset();
    }
    FusoHorarioLocal(const FusoHorarioLocal&) = delete;
    FusoHorarioLocal& operator=(const FusoHorarioLocal&) = delete;

private:
    bool m_tinha;
    QByteArray m_anterior;
};

} // namespace teste
