// The registry of open image windows and text viewers.
#include "common/FinestreAperte.h"
#include "common/FinestraNumerata.h"
#include "common/MainApi.h"
#include "platform/ui/Forms.h"

#include <gtest/gtest.h>

namespace prova
{
// Windows named as the registry's kinds.
class Viewer : public ui::Form, public FinestraNumerata
{
public:
    Viewer() : ui::Form(ui::FormKind::Window) {}
};
class frmBigFoot : public ui::Form, public FinestraNumerata
{
public:
    frmBigFoot() : ui::Form(ui::FormKind::Window) {}
};
class Altra : public ui::Form
{
public:
    Altra() : ui::Form(ui::FormKind::Window) {}
};
class frmToolbar : public ui::Form
{
public:
    frmToolbar() : ui::Form(ui::FormKind::Window) {}
};
} // namespace prova

TEST(FinestreAperte, KeysAreNeverReusedAndAWindowThatIsGoneIsNeverHandedOut)
{
    auto *p1 = new prova::Viewer;
    auto *t1 = new prova::frmBigFoot;
    auto *p2 = new prova::Viewer;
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

    auto *p3 = new prova::Viewer;
    Generiche::AggiungiFinestra(p3);
    EXPECT_EQ(p3->numero, QStringLiteral("P3"));
    delete p3;
    delete t1;
    EXPECT_TRUE(Generiche::FinestreAperte.isEmpty());
}

TEST(FinestreAperte, TheToolPaletteIsNeverAWindowInTheWay)
{
    ui::Forms::instance<prova::frmToolbar>();
    EXPECT_TRUE(Generiche::SoloFinestreBase());
    auto *immagine = ui::Forms::instance<prova::Viewer>();
    immagine->setCaption(QStringLiteral("logo.jpg"));
    EXPECT_FALSE(Generiche::SoloFinestreBase());
    EXPECT_EQ(Generiche::FinestreAttive(), QList<ui::FormBase *>{immagine});
    EXPECT_EQ(Generiche::AvvisoFinestreAperte(),
              MainApi::Testo(276) + QStringLiteral("\nlogo.jpg"));
}
