// The registry of open image windows and text viewers.
#include "common/FinestreAperte.h"
#include "common/FinestraNumerata.h"
#include "common/MainApi.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

namespace prova
{
// Windows of the registry's kinds, named as none of the program's windows is: the registry goes by
// the kind a window says it is.
class Quadro : public ui::Form, public FinestraNumerata
{
public:
    Quadro() : ui::Form(ui::FormKind::Window), FinestraNumerata(Tipo::Immagine) {}
};
class Pagine : public ui::Form, public FinestraNumerata
{
public:
    Pagine() : ui::Form(ui::FormKind::Window), FinestraNumerata(Tipo::Testo) {}
};
class Altra : public ui::Form
{
public:
    Altra() : ui::Form(ui::FormKind::Window) {}
};
// A window of each role; `Nome` only names it.
template <ui::FormRole R> class ConRuolo : public ui::Form
{
public:
    ConRuolo() : ui::Form(ui::FormKind::Window) { setRole(R); }
    int rifiuta = 0; // its unload is cancelled while set

protected:
    void Form_QueryUnload(int &Cancel, int) override { Cancel = rifiuta; }
};
class frmToolbar : public ConRuolo<ui::FormRole::Tool>
{
};
class FrmGrid : public ConRuolo<ui::FormRole::ArchiveRows>
{
};
class FrmRicDoc : public ConRuolo<ui::FormRole::ArchiveRows>
{
};
class Immagine : public ConRuolo<ui::FormRole::Picture>
{
};
// The user's work by its role, whose answer to the archive closing changes while it is open.
class Mutevole : public ui::Form
{
public:
    Mutevole() : ui::Form(ui::FormKind::Window) {}
    ui::ArchiveClosing risposta = ui::ArchiveClosing::Refuses;
    ui::ArchiveClosing archiveClosing() const override { return risposta; }
};
} // namespace prova

TEST(FinestreAperte, KeysAreNeverReusedAndAWindowThatIsGoneIsNeverHandedOut)
{
    auto *p1 = new prova::Quadro;
    auto *t1 = new prova::Pagine;
    auto *p2 = new prova::Quadro;
    prova::Altra altra;
    Generiche::AggiungiFinestra(p1);
    Generiche::AggiungiFinestra(t1);
    Generiche::AggiungiFinestra(p2);
    Generiche::AggiungiFinestra(&altra);
    EXPECT_EQ(p1->numero, QStringLiteral("P1"));
    EXPECT_EQ(t1->numero, QStringLiteral("T1"));
    EXPECT_EQ(p2->numero, QStringLiteral("P2"));
    EXPECT_EQ(Generiche::FinestreAperte.keys(), (QStringList{"P1", "P2", "T1"}));

    // Removed by its key, or destroyed without a word: either way it is no longer there.
    Generiche::RimuoviFinestra(QStringLiteral("P1"));
    delete p1;
    delete p2;
    EXPECT_EQ(Generiche::FinestreAperte.value(QStringLiteral("P2")), nullptr);
    EXPECT_EQ(Generiche::FinestreAperte.keys(), QStringList{"T1"});
    EXPECT_EQ(Generiche::FinestreAperte.value(QStringLiteral("T1")), t1);

    auto *p3 = new prova::Quadro;
    Generiche::AggiungiFinestra(p3);
    EXPECT_EQ(p3->numero, QStringLiteral("P3"));
    delete p3;
    delete t1;
    EXPECT_TRUE(Generiche::FinestreAperte.isEmpty());
}

TEST(FinestreAperte, WindowsAreInTheWayByTheRoleTheyDeclareNeverByTheirName)
{
    // A tool window and windows of the archive's rows are never in the way.
    ui::Forms::instance<prova::frmToolbar>();
    auto *griglia = ui::Forms::instance<prova::FrmGrid>();
    auto *ricerca = ui::Forms::instance<prova::FrmRicDoc>();
    EXPECT_TRUE(Generiche::SoloFinestreBase());
    // The user's work is, a picture window among it, whatever its name; named in that order.
    auto *immagine = ui::Forms::instance<prova::Immagine>();
    immagine->setCaption(QStringLiteral("logo.jpg"));
    // One that declares nothing counts as the user's work.
    auto *altra = ui::Forms::instance<prova::Altra>();
    altra->setCaption(QStringLiteral("Velmora Manager"));
    EXPECT_FALSE(Generiche::SoloFinestreBase());
    EXPECT_EQ(Generiche::FinestreAttive(), (QList<ui::FormBase *>{immagine, altra}));
    EXPECT_EQ(Generiche::AvvisoFinestreAperte(),
              MainApi::Testo(276) + QStringLiteral("\nlogo.jpg, Velmora Manager"));
    EXPECT_EQ(ui::Forms::withRole(ui::FormRole::Picture), QList<ui::FormBase *>{immagine});

    // Closing the archive's windows closes those alone; one that refuses stays and is answered.
    ricerca->rifiuta = 1;
    EXPECT_EQ(Generiche::ChiudiFinestreArchivio(), QList<ui::FormBase *>{ricerca});
    EXPECT_FALSE(ui::Forms::isLoaded(griglia));
    EXPECT_TRUE(ui::Forms::isLoaded(ricerca));
    EXPECT_EQ(Generiche::AvvisoFinestreAperte({ricerca}),
              MainApi::Testo(276) + QStringLiteral("\nFrmRicDoc"));
    EXPECT_NE(ui::Forms::loadedInstance<prova::frmToolbar>(), nullptr);
    EXPECT_TRUE(ui::Forms::isLoaded(immagine));
    ricerca->rifiuta = 0;
    EXPECT_TRUE(Generiche::ChiudiFinestreArchivio().isEmpty());
    EXPECT_FALSE(ui::Forms::isLoaded(ricerca));
    ui::Forms::unload(altra);
}

TEST(FinestreAperte, AWindowThatAnswersForItselfIsTakenAtItsWordWhateverItsRole)
{
    auto *finestra = ui::Forms::instance<prova::Mutevole>();
    finestra->setCaption(QStringLiteral("Esplora"));

    // Refusing: in the way, named, and never closed with the archive.
    EXPECT_EQ(Generiche::FinestreAttive(), QList<ui::FormBase *>{finestra});
    EXPECT_TRUE(Generiche::ChiudiFinestreArchivio().isEmpty());
    EXPECT_TRUE(ui::Forms::isLoaded(finestra));
    // Staying: neither in the way nor closed.
    finestra->risposta = ui::ArchiveClosing::Stays;
    EXPECT_TRUE(Generiche::SoloFinestreBase());
    EXPECT_TRUE(Generiche::ChiudiFinestreArchivio().isEmpty());
    EXPECT_TRUE(ui::Forms::isLoaded(finestra));
    // Closing with the archive: not in the way, and closed with it.
    finestra->risposta = ui::ArchiveClosing::ClosesWith;
    EXPECT_TRUE(Generiche::SoloFinestreBase());
    EXPECT_TRUE(Generiche::ChiudiFinestreArchivio().isEmpty());
    EXPECT_FALSE(ui::Forms::isLoaded(finestra));
}
