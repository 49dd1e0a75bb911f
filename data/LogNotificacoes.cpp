// The daily notification log: the file's folder beside the host program, its name per day, and
// the append of one message in Windows-1252 with CR LF line ends, with the encoder it needs.
#include "data/LogNotificacoes.h"

#include "platform/db/format_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Windows-1252 code points of bytes 0x80..0x9F; 0 marks the five undefined bytes.
constexpr char16_t kFaixa80[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

char byteWindows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i) {
        if (kFaixa80[i] != 0 && kFaixa80[i] == c)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

QString doisDigitos(int v) { return QString::number(v).rightJustified(2, u'0'); }

} // namespace

QByteArray CodificaWindows1252(const QString& texto)
{
    QByteArray out;
    out.reserve(texto.size());
    for (char32_t c : texto.toUcs4()) // a surrogate pair is one character, one '?'
        out.append(byteWindows1252(c));
    return out;
}

QString TLogNotificacoes::CaminhoExecutavelHost()
{
    // /proc/self/exe names the program of the process, whichever library asks.
    const QString proc = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!proc.isEmpty())
        return proc;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

QString TLogNotificacoes::PastaLog() const
{
    QString pasta = QFileInfo(CaminhoExecutavel()).path();
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta + QStringLiteral("LogPDV/");
}

QString TLogNotificacoes::NomeArquivo(const QString& Nome, const QDate& data)
{
    const QString yymmdd = doisDigitos(data.year() % 100) + doisDigitos(data.month()) + doisDigitos(data.day());
    return (Nome.isEmpty() ? QStringLiteral("Notificacoes_") : Nome) + yymmdd + QStringLiteral(".txt");
}

void TLogNotificacoes::SaveLog(const QString& msg, const QString& Nome) const
{
    const QDateTime agora = Relogio();
    const QString pasta = PastaLog();
    if (!QDir().mkpath(pasta) || !QFileInfo(pasta).isDir())
        return;

    QString texto;
    if (msg.contains(QStringLiteral("INICIO"))) {
        texto = msg + QStringLiteral("\r\n");
    } else if (msg.contains(QStringLiteral("FIM"))) {
        texto = msg + QStringLiteral("\r\n\r\n");
    } else {
        const db::FormatSettings& fs = db::FormatSettings::current();
        const QDate d = agora.date();
        const QTime t = agora.time();
        texto = doisDigitos(d.day()) + fs.dateSeparator + doisDigitos(d.month()) + fs.dateSeparator +
                QString::number(d.year()).rightJustified(4, u'0') + u' ' + doisDigitos(t.hour()) + fs.timeSeparator +
                doisDigitos(t.minute()) + fs.timeSeparator + doisDigitos(t.second()) + QStringLiteral(" - ") + msg +
                QStringLiteral("\r\n");
    }

    // Append mode creates a missing file and never truncates an existing one.
    QFile arquivo(pasta + NomeArquivo(Nome, agora.date()));
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Append))
        throw EInOutError(QStringLiteral("Erro de E/S ao abrir %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    const QByteArray bytes = CodificaWindows1252(texto);
    if (arquivo.write(bytes) != bytes.size() || !arquivo.flush())
        throw EInOutError(
            QStringLiteral("Erro de E/S ao gravar %1: %2").arg(arquivo.fileName(), arquivo.errorString()));
    arquivo.close();
}
