// Viewing through the Vistoro automation on a private bus of the test's own: against a recording
// Document service (the handshake, the file name, the hits of the active window's criterion, or
// the window), and against the real viewer program started as the main program starts it.
#include "access/tests/AccessoFixture.h"
#include "platform/automation/VistoroBus.h"

#include "access/Generiche.h"
#include "common/Generiche.h"
#include "platform/automation/VistoroClient.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QMutex>
#include <QThread>

using namespace accesso_test;

namespace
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
        Accesso::SetUp();
        ASSERT_TRUE(bus_.ok()) << "dbus-daemon cannot be started";
        automation::setViewerBus(bus_.connect(QStringLiteral("velmora32")));
        indirizzo_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override
    {
        bus_.ownOwnerOf(QString::fromLatin1(automation::kService), automation::viewerBus());
        spegni();
        Generiche::VisoriDocumento.clear();
        Generiche::VisoriDocumento.resize(1);
        Generiche::NumVisoriDocumento = 0;
        automation::setViewerBus(QDBusConnection(QString()));
        qputenv("DBUS_SESSION_BUS_ADDRESS", indirizzo_);
        ui::Forms::reset();
        Accesso::TearDown();
    }

    void accendi()
    {
        filo_.start();
        registro_ = new RegistroVisore;
        registro_->moveToThread(&filo_);
        QDBusConnection c = bus_.connect(QStringLiteral("registro-visore"));
        ASSERT_TRUE(c.registerVirtualObject(QStringLiteral("/Vistoro"), registro_,
                                            QDBusConnection::SubPath));
        ASSERT_TRUE(c.registerService(QString::fromLatin1(automation::kService)));
    }
    void spegni()
    {
        if (!registro_)
            return;
        bus_.disconnect(QStringLiteral("registro-visore"));
        filo_.quit();
        filo_.wait();
        delete registro_;
        registro_ = nullptr;
    }

    // The viewer program, started from the program folder, finds this bus as its session bus.
    void programmaVero()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().toUtf8());
        ::Accesso::strade().CartellaVisore = [] { return velmora::test::programDir(); };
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

    // Indexes `file` as document `codice`.
    static void indicizza(const QString &file, std::int32_t codice)
    {
        velmora::fulltext::MotoreFullText motore;
        motore.Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
        ASSERT_NE(motore.IniziaScrittura(MainDb::PathIndiceFullText, false), 0);
        QString messaggio;
        int stato = 0;
        bool fermo = false;
        ASSERT_EQ(motore.IndicizzaFile(file, QString::number(codice), messaggio, stato, fermo), -1)
            << messaggio.toStdString();
        ASSERT_TRUE(motore.FineScrittura());
        motore.Rilascia();
    }

    velmora::test::PrivateBus bus_;
    RegistroVisore *registro_ = nullptr;
    QThread filo_;
    QByteArray indirizzo_;
};

const QString kStretta = [] {
    const automation::Handshake h = automation::handshake();
    return QStringLiteral("Position %1,%2,%3,%4").arg(h[0]).arg(h[1]).arg(h[2]).arg(h[3]);
}();

} // namespace

TEST_F(Visore, HitsOfTheActiveWindowsCriterionAreMarked)
{
    accendi();
    documento(7, Fisso, QStringLiteral("gatti.txt"));
    const QString file = fisso + QStringLiteral("/gatti.txt");
    scrivi(file, "il gatto nero e il gatto bianco con un altro gatto");
    indicizza(file, 7);
    finestra(QStringLiteral("gatto"));
    Generiche::CodDocumentoCorrente = 7;
    EXPECT_TRUE(MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("W")));
    EXPECT_EQ(registro_->chiamate(),
              QStringList({QStringLiteral("CreateDocument"), QStringLiteral("Position"), kStretta,
                           QStringLiteral("FileName ") + file, QStringLiteral("AddAnnotation 1"),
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
    const QStringList una = {QStringLiteral("CreateDocument"), QStringLiteral("Position"),
                             QStringLiteral("Position 4,3,2,1"),
                             QStringLiteral("FileName ") + fisso + QStringLiteral("/vista.pdf"),
                             QStringLiteral("ShowWindow")};
    EXPECT_EQ(registro_->chiamate(), una + una);
    EXPECT_EQ(Generiche::NumVisoriDocumento, 2);
}

TEST_F(Visore, WithoutTheViewerTheOpeningTellsAndCountsNothing)
{
    // No program owns the name and the folder holds no viewer to start.
    documento(9, Fisso, QStringLiteral("vista.pdf"));
    script().answerMsgBox(ui::vbOK);
    std::int32_t c = 9;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("W")));
    EXPECT_EQ(messaggi(), QStringList({MainApi::Testo(1018)}));
    EXPECT_EQ(Generiche::NumVisoriDocumento, 0);
    EXPECT_EQ(letturaDi(9), oggi());
    EXPECT_FALSE(automation::viewerRunning(automation::viewerBus()));
}

// The real viewer program: no program owns the name, so the first viewing starts it from the
// program folder (Vistoro /Embedding); the second finds it running. Its documents answer as the
// viewing left them: the file given, and the hits in the document's list.
TEST_F(Visore, TheRealViewerIsStartedAndShowsOrMarksTheDocument)
{
    programmaVero();
    ASSERT_FALSE(automation::viewerRunning(automation::viewerBus()));
    documento(10, Fisso, QStringLiteral("vista.txt"));
    finestra(QString());
    std::int32_t c = 10;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("W")));
    EXPECT_TRUE(messaggi().isEmpty()) << messaggi().join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(Generiche::NumVisoriDocumento, 1);
    EXPECT_TRUE(automation::viewerRunning(automation::viewerBus()));
    QString nome;
    ASSERT_TRUE(Generiche::VisoriDocumento[1]->getFileName(nome));
    EXPECT_EQ(nome, fisso + QStringLiteral("/vista.txt"));
    // Nothing was marked: the next entry is the list's first.
    EXPECT_EQ(Generiche::VisoriDocumento[1]->addAnnotation(0), 1);

    documento(11, Fisso, QStringLiteral("gatti.txt"));
    const QString file = fisso + QStringLiteral("/gatti.txt");
    scrivi(file, "il gatto nero e il gatto bianco con un altro gatto");
    indicizza(file, 11);
    finestra(QStringLiteral("gatto"));
    Generiche::CodDocumentoCorrente = 11;
    EXPECT_TRUE(MainApi::AccediDocumento(Generiche::CodDocumentoCorrente, QStringLiteral("W")));
    ASSERT_EQ(Generiche::NumVisoriDocumento, 2);
    automation::VistoroDocument &marcato = *Generiche::VisoriDocumento[2];
    EXPECT_NE(marcato.path(), Generiche::VisoriDocumento[1]->path());
    ASSERT_TRUE(marcato.getFileName(nome));
    EXPECT_EQ(nome, file);
    // The three hits are in the list, so the handshake authorised the document.
    EXPECT_EQ(marcato.addAnnotation(0), 4);
    EXPECT_TRUE(messaggi().isEmpty());
}
