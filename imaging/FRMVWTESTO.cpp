/*
 * Runs a modal text prompt: mostra creates the window and waits in Show, Form_Load fills the box
 * from LEAD::TestoAnnotazione, and a button ends it by unloading the window. The answer travels
 * through the static TestoConfermato, which mbOK_Click sets and azzera clears, so it outlives the
 * window and keeps its earlier value when the user cancels. The font takes another road: it sits
 * in the shared LEAD::DialogoCarattere and takes effect as soon as it is picked, even if the text
 * is then cancelled.
 */
#include "imaging/FRMVWTESTO.h"

#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "imaging/Controlli.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "platform/image/ImageView.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Screen.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

using imaging::crea;
using ui::toPixels;

// The value is not read; initialising the constant is what makes the registration call.
const bool registrato = StatoModuli::registra([] { FRMVWTESTO::azzera(); });

} // namespace

QString FRMVWTESTO::TestoConfermato;

FRMVWTESTO::FRMVWTESTO() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(toPixels(7080), toPixels(2955));
    auto *pannello = crea<QFrame>(this, "SSPanel1", 0, 0, 7095, 2505);
    pannello->setFrameShape(QFrame::Panel);
    pannello->setFrameShadow(QFrame::Raised);
    QFont grassetto = font();
    grassetto.setBold(true);
    Frame1 = crea<QGroupBox>(pannello, "Frame1", 120, 60, 6855, 1215);
    Frame1->setFont(grassetto);
    Testoperviewer = crea<QPlainTextEdit>(Frame1, "Testoperviewer", 120, 270, 6615, 855);
    QPalette blu = Testoperviewer->palette();
    blu.setColor(QPalette::Text, Qt::blue);
    Testoperviewer->setPalette(blu);
    // The filter sees a key press before the text box does, which would otherwise turn Enter into
    // a line break.
    Testoperviewer->installEventFilter(this);
    Frame2 = crea<QGroupBox>(pannello, "Frame2", 120, 1320, 6855, 1125);
    Frame2->setFont(grassetto);
    Esempiofont = crea<QLabel>(Frame2, "Esempiofont", 120, 270, 6615, 780);
    Esempiofont->setAlignment(Qt::AlignCenter);
    Esempiofont->setWordWrap(true);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSizeF(9.75);
    // The sample needs its own font, or it would inherit the bold one of Frame2. It keeps this one
    // until a font has been chosen.
    Esempiofont->setFont(courier);
    mbOK = crea<QPushButton>(this, "mbOK", 4110, 2520, 975, 405);
    mbFonts = crea<QPushButton>(this, "mbFonts", 5100, 2520, 975, 405);
    mbAnnulla = crea<QPushButton>(this, "mbAnnulla", 6090, 2520, 975, 405);
    for (QPushButton *b : {mbOK, mbFonts, mbAnnulla}) {
        b->setAutoDefault(false);
        b->setFont(grassetto);
    }
    connect(mbOK, &QPushButton::clicked, this, &FRMVWTESTO::mbOK_Click);
    connect(mbFonts, &QPushButton::clicked, this, &FRMVWTESTO::mbFonts_Click);
    connect(mbAnnulla, &QPushButton::clicked, this, &FRMVWTESTO::mbAnnulla_Click);
}

QString FRMVWTESTO::mostra()
{
    auto *f = ui::Forms::create<FRMVWTESTO>();
    f->Show(ui::vbModal);
    // The buttons unload the window themselves; the check covers a window that is still loaded
    // when Show returns and avoids unloading it twice.
    if (ui::Forms::isLoaded(f))
        ui::Forms::unload(f);
    return TestoConfermato;
}

void FRMVWTESTO::Form_Load()
{
    setCaption(MainApi::Testo(158));
    Frame1->setTitle(MainApi::Testo(581));
    Frame2->setTitle(MainApi::Testo(274));
    Esempiofont->setText(MainApi::Testo(197));
    mbOK->setText(MainApi::Testo(74));
    mbFonts->setText(MainApi::Testo(50));
    mbAnnulla->setText(MainApi::Testo(44));
    Testoperviewer->setPlainText(LEAD::TestoAnnotazione);
    // With everything selected, the first key typed replaces the proposed text.
    Testoperviewer->selectAll();
    Testoperviewer->setFocus();
    if (!LEAD::DialogoCarattere().FontName.trimmed().isEmpty())
        mostraCarattere();
}

void FRMVWTESTO::mostraCarattere()
{
    const ui::CommonDialog &d = LEAD::DialogoCarattere();
    QFont f(d.FontName);
    // QFont accepts only sizes above zero; with none set, the font keeps its default size.
    if (d.FontSize > 0)
        f.setPointSizeF(d.FontSize);
    f.setBold(d.FontBold);
    f.setItalic(d.FontItalic);
    Esempiofont->setFont(f);
}

bool FRMVWTESTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Enter confirms: the text is one line.
    if (oggetto == Testoperviewer && evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        // Key_Return is the main key, Key_Enter the one on the numeric keypad.
        if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
            mbOK_Click();
            return true;
        }
    }
    return ui::Form::eventFilter(oggetto, evento);
}

void FRMVWTESTO::mbOK_Click()
{
    // The text must be read before Unload, because the box belongs to the window.
    TestoConfermato = Testoperviewer->toPlainText();
    Unload();
}

void FRMVWTESTO::mbFonts_Click()
{
    // Its own use of the font dialog: a cancel leaves the font as it was.
    ui::CommonDialog &d = LEAD::DialogoCarattere();
    d.Flags = ui::cdlCFBoth | ui::cdlCFANSIOnly | ui::cdlCFTTOnly;
    // With CancelError off, a cancel comes back as a false result from ShowFont instead of an
    // error.
    d.CancelError = false;
    if (!d.ShowFont())
        return;
    LEAD::FontAnnotazione = d.FontName;
    mostraCarattere();
}

void FRMVWTESTO::mbAnnulla_Click()
{
    Unload();
    // From here on only the image window, LEAD and the tool palette are used, so nothing depends
    // on this window's members after Unload.
    if (Viewer *v = LEAD::FinestraAttiva()) {
        v->SetFocus();
        v->PointViewer = 1;
        v->MagnifyEnabled = false;
        LEAD::AttivaLente(false);
        v->Lead1->viewport()->setCursor(Qt::CrossCursor);
        v->ButtonKeyLf = 1;
    }
    if (frmToolbar *palette = ui::Forms::loadedInstance<frmToolbar>())
        palette->PremiPulsante(1);
}
