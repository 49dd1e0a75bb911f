#pragma once
// The notification log behind TGlobal_Library::SaveLog: one message appended to a daily text
// file under "LogPDV" beside the host program's executable, in the Windows ANSI code page
// (Windows-1252), lines ended by CR LF. The file is open only during the call.

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <stdexcept>

// Input/output failure while writing the log (file cannot be created, opened or written).
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(const QString& message) : std::runtime_error(message.toStdString()), FMessage(message) { }
    const QString& message() const { return FMessage; }

private:
    QString FMessage;
};

// Text in Windows-1252; characters the code page lacks become '?'.
QByteArray CodificaWindows1252(const QString& texto);

class TLogNotificacoes {
public:
    // Path of the executable of the process that loaded the library; the clock gives local
    // date and time. Both can be replaced (tests pin them).
    std::function<QString()> CaminhoExecutavel = &CaminhoExecutavelHost;
    std::function<QDateTime()> Relogio = [] { return QDateTime::currentDateTime(); };

    // Appends `msg` to the file named by `Nome` (empty: "Notificacoes_") plus the date as
    // yymmdd and ".txt". A message with "INICIO" is written as it is; one with "FIM" as it is
    // followed by an empty line; any other with the local date and time and " - " in front.
    // A folder that cannot be created drops the message; other failures throw EInOutError.
    void SaveLog(const QString& msg, const QString& Nome) const;

    // The folder the log files go to, and the file name for a prefix and a date.
    QString PastaLog() const;
    static QString NomeArquivo(const QString& Nome, const QDate& data);

    // The process's executable (the host program, not this library's file).
    static QString CaminhoExecutavelHost();
};
