// Windows sized for the screen they are on. The explorer closed and opened again from the File
// menu fills the main window's area, and its large icons give every title the width of its cell;
// each further search's result window opens inside the area, clear of the others, its status line
// on one line; a small picture opens in a window wide enough for its title, the picture in the
// middle.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "platform/image/ImageView.h"
#include "search/FrmQueryTv.h"

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QStyle>
#include <QStyleOptionTitleBar>

using namespace viaggi;

namespace
{

class Misure : public ViaggioExplorer
{
protected:
    QRect area() const { return main_->mdiArea()->viewport()->rect(); }
};

// The width a window needs to show `titolo` whole in its title bar, measured on the window as it
// stands: the caption's width in the title bar's font, and the room the style gives the title
// bar's buttons and icon at the window's present width (all of the bar but the label), with the
// window's frame on either side.
int larghezzaTitolo(QWidget *finestra, const QString &titolo)
{
    const QStyle *stile = finestra->style();
    QStyleOptionTitleBar barra;
    barra.initFrom(finestra);
    barra.text = titolo;
    barra.subControls = QStyle::SC_All;
    barra.titleBarFlags = finestra->windowFlags();
    barra.titleBarState = int(finestra->windowState());
    const int cornice = stile->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, finestra);
    barra.rect = QRect(cornice, cornice, finestra->width() - 2 * cornice,
                       stile->pixelMetric(QStyle::PM_TitleBarHeight, &barra, finestra));
    const QRect etichetta =
        stile->subControlRect(QStyle::CC_TitleBar, &barra, QStyle::SC_TitleBarLabel, finestra);
    const int pulsanti = barra.rect.width() - etichetta.width();
    const QFontMetrics carattere(QApplication::font("QMdiSubWindowTitleBar"));
    return carattere.horizontalAdvance(titolo) + pulsanti + 2 * cornice;
}

} // namespace

TEST_P(Misure, WindowsOpenInsideTheMainWindowsAreaAndWideEnoughToRead)
{
    const QString cartella = percorso(QStringLiteral("documenti")) + QLatin1Char('/');
    const QString logo = cartella + QStringLiteral("sane-logo.png");
    const QString nota = cartella + QStringLiteral("a.txt");
    ASSERT_TRUE(creaImmagine(logo, "PNG", 128, 150));
    ASSERT_TRUE(creaTesto(nota, "Nota\n"));
    avvia();
    ASSERT_NE(explorer(), nullptr);
    nuovaCartella(QStringLiteral("Loghi"));
    archivia(QStringLiteral("Loghi"), {nota, logo}, QStringLiteral("Disco locale"));

    // --- The explorer closed, then opened again from File > Velmora Manager: it fills the area.
    passo(QStringLiteral("close the explorer"), [&] { explorer_->outerWindow()->close(); });
    ASSERT_EQ(forma<FrmExplorer>(), nullptr);
    menu("MnuExplorer");
    explorer_ = forma<FrmExplorer>();
    ASSERT_NE(explorer_, nullptr);
    EXPECT_EQ(explorer_->outerWindow()->geometry(), area());

    // --- Large icons: the title after a one-letter one has its cell's width, and reads whole.
    clicNodo(QStringLiteral("Loghi"));
    if (explorer_->ModoCorrente() != VistaIconeGrandi)
        premi("LGICON");
    QListView *icone = explorer_->IconeView1;
    QModelIndex indice;
    for (int r = 0; r < icone->model()->rowCount(); ++r)
        if (icone->model()->index(r, 0).data().toString() == QLatin1String("sane-logo"))
            indice = icone->model()->index(r, 0);
    ASSERT_TRUE(indice.isValid());
    const QRect cella = icone->visualRect(indice);
    EXPECT_EQ(cella.width(), icone->gridSize().width());
    EXPECT_LT(icone->fontMetrics().horizontalAdvance(QStringLiteral("sane-logo")), cella.width());

    // --- Searches shown as trees, one after the other: each new window lies inside the area,
    // not on another, and its status line reads on one line. (Side by side, the first two fill
    // a small screen's width.)
    pulsante(9);
    QList<ui::FormBase *> risultati;
    for (int i = 0; i < 3; ++i) {
        ui::FormBase *f = cercaCartella(QStringLiteral("Loghi"));
        auto *albero = dynamic_cast<FrmQueryTv *>(f);
        ASSERT_NE(albero, nullptr) << "no result tree";
        const QRect posto = f->outerWindow()->geometry();
        EXPECT_TRUE(area().contains(posto)) << i;
        for (ui::FormBase *prima : std::as_const(risultati))
            EXPECT_NE(posto.topLeft(), prima->outerWindow()->pos()) << i;
        QLabel *stato = albero->PnlStatus;
        EXPECT_LE(stato->fontMetrics().horizontalAdvance(stato->text()),
                  stato->contentsRect().width())
            << "status line cut or wrapped: " << stato->text().toStdString();
        risultati << f;
    }

    // --- The small picture opened for editing from its pop-up: its window is as wide as its
    // title needs, the picture at its own size in the middle.
    explorer_->SetFocus();
    dettagli();
    clicDocumento(QStringLiteral("sane-logo"));
    QTreeWidget *lista = explorer_->ListView1;
    scegli("MnuVisualizzaD");
    clic(lista->viewport(), punto(lista, documento(QStringLiteral("sane-logo"))), Qt::RightButton,
         QStringLiteral("pop-up of sane-logo"));
    scelto("MnuVisualizzaD");
    Viewer *v = LEAD::FinestraAttiva();
    ASSERT_NE(v, nullptr) << "no image window opened";
    EXPECT_EQ(v->Caption(), QStringLiteral("sane-logo"));
    EXPECT_GE(v->outerWindow()->width(), larghezzaTitolo(v->outerWindow(), v->Caption()));
    EXPECT_EQ(v->height(), 150);
    EXPECT_EQ(v->Lead1->geometry(), QRect((v->width() - 128) / 2, 0, 128, 150));
}

INSTANTIATE_TEST_SUITE_P(Lingue, Misure, lingueEMotori(), nomeLingua);
