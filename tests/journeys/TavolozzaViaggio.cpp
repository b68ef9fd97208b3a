// The image windows' tool palette: shown from the image menu over two pictures opened from the
// explorer, it and its tools named to the pointer and to a screen reader, Ctrl+Q typed while it
// holds the keyboard asks to leave, and it goes with the last picture it serves: Ctrl+F4 or Ctrl+W
// on one picture brings the other forward, and the same key then closes that one.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>

using namespace viaggi;

namespace
{

class Tavolozza : public ViaggioExplorer
{
protected:
    // The picture `titolo` opened for editing from the document's pop-up.
    Viewer *apriPerModifica(const QString &titolo)
    {
        clicDocumento(titolo);
        QTreeWidgetItem *v = documento(titolo);
        EXPECT_NE(v, nullptr) << titolo.toStdString();
        if (!v)
            return nullptr;
        QTreeWidget *l = explorer_->ListView1;
        scegli("MnuVisualizzaD");
        clic(l->viewport(), punto(l, v), Qt::RightButton, QStringLiteral("pop-up of ") + titolo);
        scelto("MnuVisualizzaD");
        return LEAD::FinestraAttiva();
    }
    // Ctrl+F4, or Ctrl+W, typed into the main window, which holds the keyboard again.
    void chiudiAttiva(Qt::Key tasto = Qt::Key_F4)
    {
        passo(tasto == Qt::Key_F4 ? QStringLiteral("Ctrl+F4") : QStringLiteral("Ctrl+W"), [&] {
            main_->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(main_));
            QTest::keyClick(main_->windowHandle(), tasto, Qt::ControlModifier);
        });
    }
    // The two pictures open for editing, each opened by a click in the explorer (which comes to
    // the front over the first one), and the palette over them from the image menu. The second
    // one does not open exactly over the first.
    frmToolbar *dueImmaginiETavolozza()
    {
        Viewer *logo = apriPerModifica(QStringLiteral("logo"));
        Viewer *pianta = apriPerModifica(QStringLiteral("pianta"));
        EXPECT_TRUE(logo && pianta && logo != pianta);
        if (logo && pianta && logo != pianta) {
            EXPECT_NE(logo->outerWindow()->pos(), pianta->outerWindow()->pos());
        }
        menu("MnuBarraStru");
        auto *palette = forma<frmToolbar>();
        EXPECT_TRUE(palette && palette->isVisible());
        return palette;
    }
    // The child window in front of the others.
    QWidget *davanti() const
    {
        const QList<QMdiSubWindow *> z = main_->mdiArea()->subWindowList(QMdiArea::StackingOrder);
        return z.isEmpty() ? nullptr : z.last();
    }
};

} // namespace

TEST_P(Tavolozza, ItNamesItsToolsAndGoesWithTheLastPicture)
{
    const QString jpeg = percorso(QStringLiteral("documenti/logo.jpg"));
    const QString png = percorso(QStringLiteral("documenti/pianta.png"));
    ASSERT_TRUE(creaImmagine(jpeg, "JPEG", 128, 150));
    ASSERT_TRUE(creaImmagine(png, "PNG", 80, 60));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {jpeg, png}, QStringLiteral("Disco locale"));
    dettagli();

    // --- Two pictures, the palette over them.
    auto *palette = dueImmaginiETavolozza();
    ASSERT_NE(palette, nullptr);

    // The palette's own name, as a screen reader gives it, in the program's language.
    QAccessibleInterface *finestra = QAccessible::queryAccessibleInterface(palette);
    ASSERT_NE(finestra, nullptr);
    EXPECT_EQ(finestra->text(QAccessible::Name),
              lingua() == Inglese ? QStringLiteral("Tool Bar") : QStringLiteral("Barra Strumenti"));

    // Each tool's name, as the pointer and a screen reader give it.
    const int testi[10] = {0, 819, 404, 822, 837, 888, 894, 895, 927, 49};
    for (int i = 1; i <= 9; ++i) {
        const QString nome = normale(testo(testi[i]));
        EXPECT_FALSE(nome.isEmpty()) << i;
        EXPECT_EQ(palette->Pulsante(i)->toolTip(), nome) << i;
        EXPECT_EQ(palette->Pulsante(i)->accessibleName(), nome) << i;
    }
    // Undo in the program's language, not the hidden menu entry's "Undo Immagine".
    EXPECT_EQ(palette->Pulsante(9)->toolTip(),
              lingua() == Inglese ? QStringLiteral("Undo") : QStringLiteral("Annulla modifica"));

    // --- Ctrl+Q typed while the palette holds the keyboard: the program asks; No stays.
    script().answerMsgBox(ui::vbNo);
    passo("Ctrl+Q in the palette", [&] {
        palette->activateWindow();
        palette->txtViewFactor->setFocus();
        QCoreApplication::processEvents();
        QTest::keyClick(palette->txtViewFactor, Qt::Key_Q, Qt::ControlModifier);
    });
    script().verify();
    EXPECT_EQ(script().last().text, testo(657));
    ASSERT_TRUE(main_->isLoaded());

    // --- The palette stays while a picture is left, and goes with the last one, whichever key
    // closes them: Ctrl+F4, or Ctrl+W as most desktops close a window.
    for (const auto &[prima, ultima] :
         {std::pair(Qt::Key_W, Qt::Key_F4), std::pair(Qt::Key_F4, Qt::Key_W)}) {
        SCOPED_TRACE(ultima == Qt::Key_F4 ? "the last one closed with Ctrl+F4"
                                          : "the last one closed with Ctrl+W");
        if (!palette)
            palette = dueImmaginiETavolozza();
        ASSERT_NE(palette, nullptr);
        chiudiAttiva(prima);
        EXPECT_EQ(forma<frmToolbar>(), palette);
        // The other picture comes forward, not the explorer behind both.
        const QList<ui::FormBase *> rimasta = ui::Forms::findAll(QStringLiteral("Viewer"));
        ASSERT_EQ(rimasta.size(), 1);
        EXPECT_EQ(LEAD::FinestraAttiva(), rimasta.first());
        EXPECT_EQ(davanti(), rimasta.first()->outerWindow());
        chiudiAttiva(ultima);
        EXPECT_EQ(LEAD::FinestraAttiva(), nullptr);
        EXPECT_TRUE(ui::Forms::findAll(QStringLiteral("Viewer")).isEmpty());
        EXPECT_EQ(forma<frmToolbar>(), nullptr);
        EXPECT_FALSE(main_->Menu(QStringLiteral("MnuBarraStru"))->isChecked());
        // The explorer stays, the active window again.
        EXPECT_EQ(main_->ActiveForm(), explorer_);
        palette = nullptr;
    }
}

INSTANTIATE_TEST_SUITE_P(Lingue, Tavolozza, lingueEMotori(), nomeLingua);
