// The mastering-phase log MessMaster.Log in the current archive's folder: one line, the folder
// where an open phase exported its documents; empty or missing when no phase is open.
#include "common/Generiche.h"
#include "mastering/Generiche.h"
#include "mastering/scambio/FileScambio.h"

#include "database/EventiArchivio.h"

#include "common/MainApi.h"
#include "common/MainDbOpzioni.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <stdexcept>

namespace Generiche
{

namespace
{

const QString kLogName = QStringLiteral("MessMaster.Log");

bool isMasterKind(const QString &tipo)
{
    return tipo.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
}

// The log's path: an existing file of that name in any letter case, else the usual spelling.
QString logPath()
{
    const QDir dir(MainDb::CartellaDati);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (name.compare(kLogName, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    }
    return dir.filePath(kLogName);
}

// Replaces the log with nothing or with one line ended by CR LF, through a temporary file so a
// failure leaves the old log. Throws std::runtime_error when it cannot.
void writeLog(const QString &line, bool withLine)
{
    if (MainDb::CartellaDati.isEmpty())
        throw std::runtime_error("no archive folder");
    QSaveFile file(logPath());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("MessMaster.Log cannot be written");
    if (withLine)
        file.write((line + QStringLiteral("\r\n")).toUtf8());
    if (!file.commit())
        throw std::runtime_error("MessMaster.Log cannot be written");
}

} // namespace

void ScriviLogMaster(const QString &Testo, const QString &Tipo)
{
    if (!isMasterKind(Tipo))
        return;
    writeLog(Testo, true);
    FaseMasterizzazioneAperta = true;
}

void AzzeraLogMaster(const QString &Tipo)
{
    if (!isMasterKind(Tipo))
        return;
    writeLog(QString(), false);
    FaseMasterizzazioneAperta = false;
}

QString LeggiLogMaster(const QString &Tipo)
{
    if (!isMasterKind(Tipo))
        return QString();
    QString line;
    QFile file(logPath());
    if (!MainDb::CartellaDati.isEmpty() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        qsizetype end = bytes.indexOf('\n');
        QByteArray first = end < 0 ? bytes : bytes.left(end);
        if (first.endsWith('\r'))
            first.chop(1);
        line = Master::Decodifica(first);
    }
    // The flag follows the log of the archive being opened.
    FaseMasterizzazioneAperta = !line.isEmpty();
    return line;
}

void MostraLogMaster(const QString &Tipo)
{
    const QString line = LeggiLogMaster(Tipo);
    if (line.isEmpty())
        return;
    ui::MsgBox(MainApi::Testo(1014) + QStringLiteral("\r\n") + MainApi::Testo(1015) + line +
                   QStringLiteral("\r\n") + MainApi::Testo(1016),
               ui::vbInformation + ui::vbOKOnly);
}

void SeguiFaseMasterizzazione()
{
    static bool collegato = false;
    if (collegato)
        return;
    collegato = true;
    EventiArchivio &eventi = EventiArchivio::istanza();
    QObject::connect(&eventi, &EventiArchivio::archivioAperto, &eventi,
                     [] { LeggiLogMaster(QStringLiteral("M")); });
}

} // namespace Generiche
