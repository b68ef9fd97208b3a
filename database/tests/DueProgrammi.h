// What the two-program tests share, on a folder archive and on a server archive: the other
// program (this test program run again, driven through its input and output) and the way this
// program answers the lock question.
#pragma once

#include "common/MainApi.h"
#include "platform/ui/Constants.h"
#include "tests/support/ScriptedInteraction.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace due_programmi
{

// The other program: this test program run again with `valore` in the environment variable
// `variabile`, running only the test `filtro`. It says "pronto" once it holds its lock and
// "finito" once its transaction has ended; on its input "fine" ends it now, "dopo" a moment later.
class AltroProcesso
{
public:
    AltroProcesso(const char *variabile, const QString &valore, const char *filtro)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(variabile), valore);
        p_.setProcessEnvironment(env);
        p_.start(QStringLiteral("/proc/self/exe"),
                 {QStringLiteral("--gtest_filter=") + QLatin1String(filtro)});
        ok_ = p_.waitForStarted(10000) && attendi("pronto");
    }
    ~AltroProcesso()
    {
        if (p_.state() != QProcess::NotRunning) {
            comanda("fine");
            p_.waitForFinished(10000);
        }
    }
    AltroProcesso(const AltroProcesso &) = delete;
    AltroProcesso &operator=(const AltroProcesso &) = delete;
    bool pronto() const { return ok_; }
    void comanda(const char *comando)
    {
        p_.write(comando);
        p_.write("\n");
        p_.waitForBytesWritten(1000);
    }
    // Waits for the other program to end its transaction.
    bool finito() { return attendi("finito"); }

private:
    bool attendi(const QByteArray &riga)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            while (p_.canReadLine())
                if (p_.readLine().trimmed() == riga)
                    return true;
            if (!p_.waitForReadyRead(200) && p_.state() == QProcess::NotRunning)
                return false;
        }
        return false;
    }
    QProcess p_;
    bool ok_ = false;
};

// Answers the lock question from the script (after running `prima`) and every other message with
// OK; records all of them.
class Interazione : public velmora::test::ScriptedInteraction
{
public:
    std::function<void()> prima;
    QStringList messaggi;
    int domande = 0;
    int messageBox(const ui::MsgBoxRequest &request) override
    {
        messaggi << request.prompt;
        if (!request.prompt.startsWith(MainApi::Testo(694).left(20)))
            return ui::vbOK;
        ++domande;
        if (prima)
            prima();
        return ScriptedInteraction::messageBox(request);
    }
};

} // namespace due_programmi
