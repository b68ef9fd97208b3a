// The viewer program's service as the tests record it: a private bus of the test's own, made the
// program's viewer bus, on which a Document service answers the viewer's calls as the viewer does
// and writes each one down. No viewer program is started while it owns the name.
#pragma once

#include "access/Generiche.h"
#include "platform/automation/VistoroBus.h"
#include "platform/automation/VistoroClient.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

namespace visore_test
{

// Answers the viewer's calls as the viewer does (a property is a pair of methods of one name: no
// argument reads it, an argument writes it) and writes each one down.
class RegistroVisore : public QDBusVirtualObject
{
public:
    QStringList chiamate() const
    {
        QMutexLocker l(&mutex_);
        return chiamate_;
    }
    QString introspect(const QString &) const override { return QString(); }
    bool handleMessage(const QDBusMessage &m, const QDBusConnection &bus) override
    {
        QString voce = m.member();
        QStringList argomenti;
        for (const QVariant &a : m.arguments())
            argomenti << a.toString();
        if (!argomenti.isEmpty())
            voce += QLatin1Char(' ') + argomenti.join(QLatin1Char(','));
        QDBusMessage risposta = m.createReply();
        if (m.member() == QLatin1String("CreateDocument")) {
            ++documenti_;
            risposta = m.createReply(QVariant::fromValue(
                QDBusObjectPath(QStringLiteral("/Vistoro/Document/%1").arg(documenti_))));
        } else if (m.member() == QLatin1String("Position") && m.arguments().isEmpty()) {
            risposta = m.createReply(QVariantList{2, 2, 602, 402});
        } else if (m.member() == QLatin1String("AddAnnotation")) {
            risposta = m.createReply(QVariant(qint32(++annotazioni_)));
        }
        {
            QMutexLocker l(&mutex_);
            chiamate_ << voce;
        }
        bus.send(risposta);
        return true;
    }

private:
    mutable QMutex mutex_;
    QStringList chiamate_;
    int documenti_ = 0;
    int annotazioni_ = 0;
};

class ServizioVisore
{
public:
    // Starts the bus and makes it the program's viewer bus; false when no bus can be started.
    bool avvia()
    {
        if (!bus.ok())
            return false;
        automation::setViewerBus(bus.connect(QStringLiteral("velmora32")));
        return true;
    }
    // The recording service on the bus, answering from a thread of its own.
    void accendi()
    {
        filo_.start();
        registro_ = new RegistroVisore;
        registro_->moveToThread(&filo_);
        QDBusConnection c = bus.connect(QStringLiteral("registro-visore"));
        ASSERT_TRUE(c.registerVirtualObject(QStringLiteral("/Vistoro"), registro_,
                                            QDBusConnection::SubPath));
        ASSERT_TRUE(c.registerService(QString::fromLatin1(automation::kService)));
    }
    void spegni()
    {
        if (!registro_)
            return;
        bus.disconnect(QStringLiteral("registro-visore"));
        filo_.quit();
        filo_.wait();
        delete registro_;
        registro_ = nullptr;
    }
    // The end of a test: the service off, the viewers forgotten, no viewer bus.
    void chiudi()
    {
        bus.ownOwnerOf(QString::fromLatin1(automation::kService), automation::viewerBus());
        spegni();
        Generiche::VisoriDocumento.clear();
        Generiche::VisoriDocumento.resize(1);
        Generiche::NumVisoriDocumento = 0;
        automation::setViewerBus(QDBusConnection(QString()));
    }
    QStringList chiamate() const { return registro_ ? registro_->chiamate() : QStringList(); }

    velmora::test::PrivateBus bus;

private:
    RegistroVisore *registro_ = nullptr;
    QThread filo_;
};

// The handshake call as the recording service receives it.
inline QString stretta()
{
    const automation::Handshake h = automation::handshake();
    return QStringLiteral("Position %1,%2,%3,%4").arg(h[0]).arg(h[1]).arg(h[2]).arg(h[3]);
}

} // namespace visore_test
