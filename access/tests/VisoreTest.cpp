// Viewing through the Vistoro automation on a private bus of the test's own: against a recording
// Document service (the handshake, the file name, the hits of the active window's criterion, or
// the window), and against the real viewer program started as the main program starts it.
#include "access/tests/AccessoFixture.h"
#include "access/tests/RegistroVisore.h"
#include "platform/automation/VistoroBus.h"

#include "access/Generiche.h"
#include "common/Comandi.h"
#include "common/Generiche.h"
#include "platform/automation/VistoroClient.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>

using namespace accesso_test;

namespace
{

class Principale : public ui::MdiForm
{
};

class Risultati : public ui::Form, public RisultatoRicerca
{
public:
    Risultati() : ui::Form(ui::FormKind::MdiChild) {}
    QString criterio;
    QString CriterioRisultato() const override { return criterio; }
};

class Visore : public Accesso
{
protected:
    void SetUp() override
    {
        Accesso::SetUp();
        ASSERT_TRUE(visore_.avvia()) << "dbus-daemon cannot be started";
        indirizzo_ = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    void TearDown() override
    {
        visore_.chiudi();
        qputenv("DBUS_SESSION_BUS_ADDRESS", indirizzo_);
        ui::Forms::reset();
        Accesso::TearDown();
    }

    void accendi() { visore_.accendi(); }
    void spegni() { visore_.spegni(); }

    // The viewer program, started from the program folder, finds this bus as its session bus.
    void programmaVero()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", visore_.bus.address().toUtf8());
        ::Accesso::strade().CartellaVisore = [] { return velmora::test::programDir(); };
    }

    // A window of the main window with a criterion, the active one.
    void finestra(const QString &criterio)
    {
        auto *principale = ui::Forms::instance<Principale>();
        principale->Show();
        auto *risultati = ui::Forms::create<Risultati>();
        risultati->criterio = criterio;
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

    visore_test::ServizioVisore visore_;
    QByteArray indirizzo_;
};

const QString kStretta = visore_test::stretta();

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
    EXPECT_EQ(visore_.chiamate(),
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
    EXPECT_EQ(visore_.chiamate(), una + una);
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
