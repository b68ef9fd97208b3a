// Viewing through the Vistoro automation against a recording Document service on the session
// bus: the handshake, the file name, the hits of the active window's criterion, or the window.
#include "access/tests/AccessoFixture.h"
#include "platform/automation/VistoroBus.h"

#include "access/Generiche.h"
#include "common/Generiche.h"
#include "platform/automation/DocumentClient.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QLockFile>
#include <QMutex>
#include <QThread>

using namespace accesso_test;

namespace
{

// Answers the viewer's calls and writes each one down.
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
        QDBusMessage risposta = m.createReply();
        if (voce == QLatin1String("CreateDocument")) {
            ++documenti_;
            risposta = m.createReply(QVariant::fromValue(
                QDBusObjectPath(QStringLiteral("/Vistoro/Documento%1").arg(documenti_))));
        } else if (m.interface() == QLatin1String("org.freedesktop.DBus.Properties")) {
            const QString proprieta = m.arguments().value(1).toString();
            voce += QLatin1Char(' ') + proprieta;
            if (m.member() == QLatin1String("Get")) {
                QDBusArgument a;
                a.beginStructure();
                a << 2 << 2 << 602 << 402;
                a.endStructure();
                risposta = m.createReply(QVariant::fromValue(QDBusVariant(QVariant::fromValue(a))));
            } else if (proprieta == QLatin1String("Position")) {
                const QDBusArgument a =
                    m.arguments().value(2).value<QDBusVariant>().variant().value<QDBusArgument>();
                qint32 x = 0, y = 0, x1 = 0, y1 = 0;
                a.beginStructure();
                a >> x >> y >> x1 >> y1;
                a.endStructure();
                voce += QStringLiteral(" %1,%2,%3,%4").arg(x).arg(y).arg(x1).arg(y1);
            } else {
                voce += QLatin1Char(' ') +
                        m.arguments().value(2).value<QDBusVariant>().variant().toString();
            }
        } else if (voce == QLatin1String("AddAnnotation")) {
            voce += QLatin1Char(' ') + QString::number(m.arguments().value(0).toInt());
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

class Principale : public ui::MdiForm
{
};

class Risultati : public ui::Form
{
public:
    Risultati() : ui::Form(ui::FormKind::MdiChild) {}
};

class Visore : public Accesso
{
protected:
    void SetUp() override
    {
        // Test programs run side by side on one session bus: one owner of the viewer's name at
        // a time.
        ASSERT_TRUE(turno_.lock());
        Accesso::SetUp();
        if (!QDBusConnection::sessionBus().isConnected())
            GTEST_SKIP() << "no session bus (run the tests inside dbus-run-session)";
    }
    void TearDown() override
    {
        spegni();
        ui::Forms::reset();
        Accesso::TearDown();
        turno_.unlock();
    }

    void accendi()
    {
        filo_.start();
        registro_ = new RegistroVisore;
        registro_->moveToThread(&filo_);
        bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                             QStringLiteral("registro-visore"));
        ASSERT_TRUE(bus_.registerVirtualObject(QStringLiteral("/Vistoro"), registro_,
                                               QDBusConnection::SubPath));
        ASSERT_TRUE(bus_.registerService(velmora::automation::kViewerService));
    }
    void spegni()
    {
        if (!registro_)
            return;
        bus_.unregisterService(velmora::automation::kViewerService);
        bus_.unregisterObject(QStringLiteral("/Vistoro"), QDBusConnection::UnregisterTree);
        QDBusConnection::disconnectFromBus(QStringLiteral("registro-visore"));
        filo_.quit();
        filo_.wait();
        delete registro_;
        registro_ = nullptr;
    }

    // A window of the main window with a criterion, the active one.
    void finestra(const QString &criterio)
    {
        auto *principale = ui::Forms::instance<Principale>();
        principale->Show();
        auto *risultati = ui::Forms::create<Risultati>();
        risultati->setProperty("Annotazione", criterio);
        risultati->Show();
        risultati->SetFocus();
    }

    QLockFile turno_{QDir::tempPath() + QStringLiteral("/velmora-test-vistoro.lock")};
    RegistroVisore *registro_ = nullptr;
    QDBusConnection bus_{QString()};
    QThread filo_;
};

const QString kStretta = [] {
    const automation::Handshake h = automation::handshake();
    return QStringLiteral("Set Position %1,%2,%3,%4").arg(h[0]).arg(h[1]).arg(h[2]).arg(h[3]);
}();

} // namespace

TEST_F(Visore, HitsOfTheActiveWindowsCriterionAreMarked)
{
    accendi();
    documento(7, Fisso, QStringLiteral("gatti.txt"));
    const QString file = fisso + QStringLiteral("/gatti.txt");
    scrivi(file, "il gatto nero e il gatto bianco con un altro gatto");
    {
        velmora::fulltext::MotoreFullText motore;
        motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
        ASSERT_NE(motore.IniziaScrittura(MainDb::PathIndiceFullText, false), 0);
        QString messaggio;
        int stato = 0;
        bool fermo = false;
        ASSERT_EQ(motore.IndicizzaFile(file, QStringLiteral("7"), messaggio, stato, fermo), -1)
            << messaggio.toStdString();
        ASSERT_TRUE(motore.FineScrittura());
        motore.Rilascia();
    }
    finestra(QStringLiteral("gatto"));
    Generiche::CodDocumentoCorrente = 7;
    EXPECT_TRUE(MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("W")));
    EXPECT_EQ(
        registro_->chiamate(),
        QStringList({QStringLiteral("CreateDocument"), QStringLiteral("Get Position"), kStretta,
                     QStringLiteral("Set FileName ") + file, QStringLiteral("AddAnnotation 1"),
                     QStringLiteral("AddAnnotation 5"), QStringLiteral("AddAnnotation 10"),
                     QStringLiteral("ApplyAnnotations")}));
    EXPECT_EQ(Generiche::NumVisoriDocumento, 1);
}

TEST_F(Visore, AWindowWithoutCriterionShowsTheDocumentWithTheSettingsHandshake)
{
    accendi();
    registry::saveSetting(QStringLiteral("Vistoro"), QStringLiteral("Handshake"),
                          QStringLiteral("4,3,2,1"));
    documento(8, Fisso, QStringLiteral("vista.pdf"));
    finestra(QString());
    for (int volta = 1; volta <= 2; ++volta) {
        std::int32_t c = 8;
        EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("W")));
    }
    const QStringList una = {QStringLiteral("CreateDocument"), QStringLiteral("Get Position"),
                             QStringLiteral("Set Position 4,3,2,1"),
                             QStringLiteral("Set FileName ") + fisso + QStringLiteral("/vista.pdf"),
                             QStringLiteral("ShowWindow")};
    EXPECT_EQ(registro_->chiamate(), una + una);
    EXPECT_EQ(Generiche::NumVisoriDocumento, 2);
}

TEST_F(Visore, WithoutTheViewerTheOpeningTellsAndCountsNothing)
{
    documento(9, Fisso, QStringLiteral("vista.pdf"));
    script().answerMsgBox(ui::vbOK);
    std::int32_t c = 9;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("W")));
    EXPECT_EQ(messaggi(), QStringList({MainApi::Testo(1018)}));
    EXPECT_EQ(Generiche::NumVisoriDocumento, 0);
    EXPECT_EQ(letturaDi(9), oggi());
}
