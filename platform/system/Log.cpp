/*
 * Takes over Qt's message handler and appends each message as one line to a file that it rotates
 * by size. install() opens the file before it puts the handler in place; from then on messages go
 * through handler(), which writes under the mutex of one State shared by the whole process.
 * uninstall() gives the previous handler back and closes the file.
 */
#include "platform/system/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

Q_LOGGING_CATEGORY(lcSystem, "velmora.system", QtInfoMsg)

namespace velmora::log
{
namespace
{

struct State {
    QMutex mutex;
    QFile file;
    QString folder;
    QString name;
    Options options;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

State &state()
{
    static State s;
    return s;
}

QString rotated(const State &s, int n)
{
    return QDir(s.folder).filePath(n == 0 ? s.name + QStringLiteral(".log")
                                          : s.name + QLatin1Char('.') + QString::number(n) +
                                                QStringLiteral(".log"));
}

// Called with the mutex held: the current file becomes name.1.log, each older one moves up by
// one and the oldest goes.
void rotate(State &s)
{
    s.file.close();
    // With keep 3, name.3.log is deleted, then 2 becomes 3, 1 becomes 2 and the current file
    // becomes 1. The loop counts down because QFile::rename does not overwrite an existing file.
    // With keep 0 the current file itself is deleted and started afresh.
    QFile::remove(rotated(s, s.options.keep));
    for (int n = s.options.keep - 1; n >= 0; --n)
        if (QFile::exists(rotated(s, n)))
            QFile::rename(rotated(s, n), rotated(s, n + 1));
    s.file.setFileName(rotated(s, 0));
    s.file.open(QIODevice::Append | QIODevice::Text);
}

char levelLetter(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'E';
    case QtFatalMsg:
        return 'F';
    }
    return '?';
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    State &s = state();
    {
        QMutexLocker lock(&s.mutex);
        if (s.file.isOpen()) {
            // The size is tested before the write, so a file can pass the limit by its last line;
            // a limit of 0 or less turns rotation off.
            if (s.options.maxBytes > 0 && s.file.size() >= s.options.maxBytes)
                rotate(s);
            QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
            line += ' ';
            line += levelLetter(type);
            line += ' ';
            line += context.category ? context.category : "default";
            line += ": ";
            // One line per message: a line break inside it would pass for another message.
            QString text = message;
            text.replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
            line += text.toUtf8();
            line += '\n';
            s.file.write(line);
            // Flushed line by line because Qt aborts the process once the handler returns from a
            // fatal message.
            s.file.flush();
        }
    }
    // Warnings and worse still reach standard error as Qt would print them.
    if (type != QtDebugMsg && type != QtInfoMsg && s.previous)
        s.previous(type, context, message);
}

} // namespace

bool install(const QString &folder, const QString &name, Options options)
{
    State &s = state();
    {
        // Held for this block only: handler() takes the same non-recursive mutex, so the start
        // line below has to be logged after the lock is released.
        QMutexLocker lock(&s.mutex);
        s.file.close();
        s.folder = folder;
        s.name = name;
        s.options = options;
        if (s.options.keep < 0)
            s.options.keep = 0;
        QDir().mkpath(folder);
        s.file.setFileName(rotated(s, 0));
        if (!s.file.open(QIODevice::Append | QIODevice::Text)) {
            std::fprintf(stderr, "velmora: cannot write the log %s: %s\n",
                         qPrintable(s.file.fileName()), qPrintable(s.file.errorString()));
            return false;
        }
        // A second install() only switches files. Installing again would make previous point at
        // handler() itself, which would then call itself without end on a warning.
        if (!s.installed) {
            s.previous = qInstallMessageHandler(handler);
            s.installed = true;
        }
    }
    // Each run starts with a line of its own, so one run's lines are told from the next one's.
    qCInfo(lcSystem).noquote() << name << "started, process" << QCoreApplication::applicationPid();
    return true;
}

void uninstall()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    if (s.installed) {
        qInstallMessageHandler(s.previous);
        s.previous = nullptr;
        s.installed = false;
    }
    s.file.close();
}

QString path()
{
    State &s = state();
    QMutexLocker lock(&s.mutex);
    return s.file.isOpen() ? QFileInfo(s.file).absoluteFilePath() : QString();
}

} // namespace velmora::log
