/*
 * Edits a scan file one page at a time: one image control shows the page, receives new scans and
 * is the source of what gets saved. The file name, page count, zoom and single-page mode are
 * shared state in LEAD, so a handler that changes the file must also bring the count up to date.
 * With several pages, each scan goes into the file at once, and removing or moving a page rewrites
 * the whole file. In single-page mode the scan stays in the control until Salvaimmagine writes it.
 * The editor ends by passing the file's path to FrmAcqEsterno or by opening the image window,
 * which brings the editor back through a callback.
 */
#include "intake/frmMultiScan.h"

#include "access/MainApi.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/StatoModuli.h"
#include "common/VbNumbers.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "intake/ControlloScanner.h"
#include "intake/FrmAcqEsterno.h"
#include "intake/Strade.h"
#include "platform/image/ImageControl.h"
#include "platform/image/ImageErrors.h"
#include "platform/image/ImageView.h"
#include "platform/image/PcxWriter.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace intake
{

namespace
{
// The constant exists only so that its initializer runs at start-up and registers the reset of
// PaginaDaAprire to 0.
const bool registrato = StatoModuli::registra([] { frmMultiScan::PaginaDaAprire = 0; });
} // namespace

// Rewrites the file with the pages named in ordine, counted from 1, in that order. A page left out
// is dropped: {1, 3} on a three-page file removes page 2. Returns an empty string on success,
// otherwise the error text to show.
QString RicostruisciDcx(const QString &file, const QList<int> &ordine)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    const QByteArray dati = in.readAll();
    // The whole file is in memory by now. It is closed before the commit below, because some
    // systems refuse to replace a file that is still open.
    in.close();
    QList<QByteArray> pagine;
    if (!image::splitPcxPages(dati, pagine))
        return LEAD::TestoErroreLead(image::ErrInvalidFormat);
    QList<QByteArray> nuove;
    for (const int n : ordine) {
        // value() gives an empty array for a number outside the list, so a wrong page number ends
        // in the size test below instead of an invalid access. A PCX header takes 128 bytes and
        // starts with 0x0A.
        const QByteArray &p = pagine.value(n - 1);
        // Every page must be a PCX image before anything is written.
        if (p.size() < 128 || uchar(p.at(0)) != 0x0A)
            return LEAD::TestoErroreLead(image::ErrRead);
        nuove.append(p);
    }
    // An empty result counts as failure. Up to here nothing has been written, so each earlier
    // return leaves the file as it was.
    const QByteArray risultato = image::buildDcx(nuove);
    if (risultato.isEmpty())
        return LEAD::TestoErroreLead(image::ErrInvalidParameter);
    // A new file beside the original, which replaces it by a rename once it is whole.
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    if (out.write(risultato) != risultato.size()) {
        // A short write, such as on a full disk, drops the new file and keeps the original.
        out.cancelWriting();
        return out.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return QString();
}

} // namespace intake

// The page the next Form_Load opens, 0 when none was asked for. It is static because the image
// window's callback sets it after the form that opened that window has been unloaded.
std::int16_t frmMultiScan::PaginaDaAprire = 0;

namespace
{

// The acquisition error that btAggiungi_Click reports with a text of its own; other codes go
// through LEAD::TestoErroreLead.
constexpr int kErroreTwain = 20080;

// The parent widget owns the button. Its caption is left to Form_Load, which takes the texts by
// number.
QPushButton *pulsante(QWidget *genitore, const char *nome)
{
    auto *b = new QPushButton(genitore);
    b->setObjectName(QString::fromLatin1(nome));
    return b;
}

} // namespace

// Builds and connects the widgets only; the file is first read in Form_Load.
frmMultiScan::frmMultiScan() : ui::Form(ui::FormKind::Dialog)
{
    SSPanel2 = new QFrame(this);
    SSPanel2->setObjectName(QStringLiteral("SSPanel2"));
    SSPanel2->setFrameShape(QFrame::StyledPanel);
    Lead1 = new image::ImageView(SSPanel2);
    Lead1->setObjectName(QStringLiteral("Lead1"));
    auto *dentro = new QVBoxLayout(SSPanel2);
    dentro->setContentsMargins(4, 4, 4, 4);
    dentro->addWidget(Lead1);
    // The handlers test the codes that Load and Save return, so the control's own method errors
    // are switched off.
    controllo().setEnableMethodErrors(false);
    // The scanner works on the control that is on display, so a new scan is at once the image that
    // haImmagine tests and Save writes.
    scanner_ = new intake::ControlloScanner(this, &controllo());

    SSPanel1 = new QFrame(this);
    SSPanel1->setObjectName(QStringLiteral("SSPanel1"));
    SSPanel1->setFrameShape(QFrame::StyledPanel);
    btMenuuno = pulsante(SSPanel1, "btMenuuno");
    PaginaCorrente = new QLineEdit(SSPanel1);
    PaginaCorrente->setObjectName(QStringLiteral("PaginaCorrente"));
    PaginaCorrente->setMaxLength(3);
    PaginaCorrente->setAlignment(Qt::AlignCenter);
    PaginaCorrente->setFixedWidth(ui::toPixels(600));
    // Lets eventFilter catch Return in the field and treat it as a jump to the typed page.
    PaginaCorrente->installEventFilter(this);
    btPiuuno = pulsante(SSPanel1, "btPiuuno");
    btAggiungi = pulsante(SSPanel1, "btAggiungi");
    btZoom = pulsante(SSPanel1, "btZoom");
    btEsci = pulsante(SSPanel1, "btEsci");
    btRimuovi = pulsante(SSPanel1, "btRimuovi");
    btCambia = pulsante(SSPanel1, "btCambia");
    btOk = pulsante(SSPanel1, "btOk");
    btModifica = pulsante(SSPanel1, "btModifica");
    auto *riga = new QHBoxLayout(SSPanel1);
    riga->setContentsMargins(4, 4, 4, 4);
    for (QWidget *w :
         std::initializer_list<QWidget *>{btMenuuno, PaginaCorrente, btPiuuno, btAggiungi, btZoom,
                                          btRimuovi, btCambia, btModifica, btOk, btEsci})
        riga->addWidget(w);
    for (QPushButton *b : {btMenuuno, btPiuuno})
        b->setFixedWidth(ui::toPixels(450));
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(SSPanel2, 1);
    colonna->addWidget(SSPanel1);
    resize(ui::toPixels(9000), ui::toPixels(7500));

    connect(btMenuuno, &QPushButton::clicked, this, &frmMultiScan::btMenuuno_Click);
    connect(btPiuuno, &QPushButton::clicked, this, &frmMultiScan::btPiuuno_Click);
    connect(btZoom, &QPushButton::clicked, this, &frmMultiScan::btZoom_Click);
    connect(btAggiungi, &QPushButton::clicked, this, &frmMultiScan::btAggiungi_Click);
    connect(btRimuovi, &QPushButton::clicked, this, &frmMultiScan::btRimuovi_Click);
    connect(btCambia, &QPushButton::clicked, this, &frmMultiScan::btCambia_Click);
    connect(btModifica, &QPushButton::clicked, this, &frmMultiScan::btModifica_Click);
    connect(btOk, &QPushButton::clicked, this, &frmMultiScan::btOk_Click);
    connect(btEsci, &QPushButton::clicked, this, &frmMultiScan::btEsci_Click);
}

image::ImageControl &frmMultiScan::controllo() const
{
    return *Lead1->control();
}

bool frmMultiScan::haImmagine() const
{
    return controllo().HasBitmap();
}

// Text without a leading number reads as 0, which PaginaCorrente_KeyPress refuses and
// btModifica_Click raises to 1.
int frmMultiScan::pagina() const
{
    return int(vb::Val(PaginaCorrente->text()));
}

// The page count comes from the shared state, so PagineScansione must be up to date before the
// call.
void frmMultiScan::aggiornaTitolo()
{
    setCaption(LEAD::FileScansione + QLatin1Char(' ') + QString::number(LEAD::PagineScansione) +
               QLatin1Char(' ') + MainApi::Testo(648));
}

void frmMultiScan::leggiPagine()
{
    // A separate control reads the file data, which leaves the displayed page and its format
    // information untouched. If the read fails, the old count stays.
    image::ImageControl info;
    info.setEnableMethodErrors(false);
    if (info.GetFileInfo(LEAD::FileScansione, 255) == 0)
        LEAD::PagineScansione =
            std::int16_t(info.InfoTotalPages() > 0 ? info.InfoTotalPages() : info.InfoPage());
}

void frmMultiScan::Form_Load()
{
    using MainApi::Testo;
    const bool singola = LEAD::ScansioneSingola;
    setCaption(Testo(430));
    btModifica->setText(Testo(70));
    btEsci->setText(Testo(44));
    btOk->setText(Testo(74));
    btZoom->setText(Testo(119));
    btAggiungi->setText(Testo(singola ? 133 : 23));
    btMenuuno->setText(Testo(3));
    btPiuuno->setText(Testo(4));
    btCambia->setText(Testo(79));
    btRimuovi->setText(Testo(89));
    btModifica->setEnabled(false);
    // A single-page scan has no pages to turn, remove or move.
    if (singola) {
        for (QPushButton *b : {btMenuuno, btPiuuno, btRimuovi, btCambia})
            b->setEnabled(false);
        PaginaCorrente->hide();
    }
    setCaption(LEAD::FileScansione);
    LEAD::ZoomScansione = 1;
    if (PaginaDaAprire == 0)
        PaginaDaAprire = 1;
    // The request is used once: it is read and then cleared, so a later plain opening starts at
    // page 1. Coming back from the image window with page 3 gives prima = 3.
    const int prima = PaginaDaAprire;
    PaginaDaAprire = 0;
    if (controllo().Load(LEAD::FileScansione, 0, prima, 1) == 0) {
        leggiPagine();
        PaginaCorrente->setText(QString::number(prima));
        aggiornaTitolo();
    } else {
        // A file that does not exist yet: the editor opens empty.
        LEAD::PagineScansione = 0;
        PaginaCorrente->setText(QStringLiteral("0"));
    }
    btModifica->setEnabled(haImmagine());
    GiaEsist = false;
}

bool frmMultiScan::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == PaginaCorrente && evento->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            // Both Return keys arrive as 13, the carriage return code the handler expects.
            // Returning true consumes the key, so it goes no further.
            PaginaCorrente_KeyPress(13);
            return true;
        }
    }
    return ui::Form::eventFilter(oggetto, evento);
}

// Fits the drawing area to the zoom, where 4 means a quarter of the size: 1600 x 1200 is drawn as
// 400 x 300. The lower limit of 1 avoids a division by zero. The rectangles depend on the bitmap's
// size, so they are set again after a page is loaded.
void frmMultiScan::rettangoli()
{
    image::ImageControl &c = controllo();
    const double z = std::max<int>(1, LEAD::ZoomScansione);
    c.SetDstRect(0, 0, c.BitmapWidth() / z, c.BitmapHeight() / z);
    c.SetDstClipRect(0, 0, c.BitmapWidth() / z, c.BitmapHeight() / z);
}

void frmMultiScan::mostraPagina(int n)
{
    ui::WaitCursor attesa;
    if (controllo().Load(LEAD::FileScansione, 0, n, 1) == 0)
        rettangoli();
}

void frmMultiScan::btMenuuno_Click()
{
    bool numero = false;
    // Only a clean whole number is accepted here, so an empty or mixed text does nothing, and
    // neither does page 1.
    const int n = PaginaCorrente->text().trimmed().toInt(&numero);
    if (!numero || n < 2)
        return;
    PaginaCorrente->setText(QString::number(n - 1));
    mostraPagina(n - 1);
}

void frmMultiScan::btPiuuno_Click()
{
    // An empty field reads as 0 and therefore leads to page 1.
    const int n = pagina();
    if (n >= LEAD::PagineScansione)
        return;
    PaginaCorrente->setText(QString::number(n + 1));
    mostraPagina(n + 1);
}

void frmMultiScan::PaginaCorrente_KeyPress(int KeyAscii)
{
    if (KeyAscii != 13)
        return;
    const int n = pagina();
    // A number outside the file leaves the displayed page as it is.
    if (n >= 1 && n <= LEAD::PagineScansione)
        mostraPagina(n);
}

void frmMultiScan::btZoom_Click()
{
    if (!haImmagine())
        return;
    // Steps through 1, 2, 3, 4 and back to 1, since 4 % 4 + 1 is 1. The value is shared, so
    // mostraPagina applies it to the following pages too.
    LEAD::ZoomScansione = std::int16_t(LEAD::ZoomScansione % 4 + 1);
    btZoom->setText(QStringLiteral("1:") + QString::number(LEAD::ZoomScansione));
    rettangoli();
}

// Scans into the control, adds the result to the file and then shows the file's last page. In
// single-page mode it stops after the scan.
void frmMultiScan::btAggiungi_Click()
{
    scanner_->MultiPagina = true;
    scanner_->TwainFlags = 1;
    const int errore = scanner_->Acquisisci();
    // Reset before the error test, so no way out of the method leaves the multi-page setting on.
    scanner_->MultiPagina = false;
    if (errore != 0) {
        if (errore == kErroreTwain)
            ui::MsgBox(MainApi::Testo(408), ui::vbCritical, ui::ProductName);
        else
            ui::MsgBox(LEAD::TestoErroreLead(errore));
        return;
    }
    // Nothing is written yet: btOk_Click or btModifica_Click saves the scan later through
    // Salvaimmagine.
    if (LEAD::ScansioneSingola) {
        btModifica->setEnabled(haImmagine());
        return;
    }
    image::ImageControl &c = controllo();
    // The final true adds the page after those already in the file; the reload of the last page
    // below relies on that.
    const int salvato = c.Save(LEAD::FileScansione, 1, c.BitmapBits(), 0, true);
    if (salvato != 0) {
        ui::MsgBox(LEAD::TestoErroreLead(salvato));
        return;
    }
    // The count must be read again first, because it is also the number of the page to load.
    leggiPagine();
    c.Load(LEAD::FileScansione, 0, LEAD::PagineScansione, 1);
    btModifica->setEnabled(haImmagine());
    aggiornaTitolo();
    PaginaCorrente->setText(QString::number(LEAD::PagineScansione));
}

void frmMultiScan::btRimuovi_Click()
{
    const int n = LEAD::PagineScansione;
    // The only page of a file cannot be removed.
    if (n < 2) {
        ui::MsgBox(MainApi::Testo(432), ui::vbCritical, ui::ProductName);
        return;
    }
    const int p = pagina();
    if (ui::MsgBox(MainApi::Testo(562) + QString::number(p) + MainApi::Testo(2),
                   ui::vbYesNo + ui::vbExclamation, MainApi::Testo(167)) != ui::vbYes)
        return;
    // Lists the pages to keep: removing page 2 of 4 gives 1, 3, 4.
    QList<int> ordine;
    for (int i = 1; i <= n; ++i)
        if (i != p)
            ordine << i;
    Lead1->hide();
    const QString errore = intake::RicostruisciDcx(LEAD::FileScansione, ordine);
    if (!errore.isEmpty()) {
        ui::MsgBox(errore, ui::vbOKOnly, ui::ProductName);
        Lead1->show();
        return;
    }
    LEAD::PagineScansione = std::int16_t(n - 1);
    // Page p may no longer exist, for instance when it was the last one, so the view goes back to
    // page 1.
    PaginaCorrente->setText(QStringLiteral("1"));
    controllo().Load(LEAD::FileScansione, 0, 1, 1);
    Lead1->show();
    aggiornaTitolo();
}

void frmMultiScan::btCambia_Click()
{
    const int p = pagina();
    const int n = LEAD::PagineScansione;
    const int t =
        int(vb::Val(ui::InputBox(MainApi::Testo(381), ui::ProductName, QString::number(p))));
    Lead1->hide();
    Lead1->viewport()->update();
    // An empty answer reads as 0 and changes nothing. Moving a page to its own position would only
    // rewrite the same file.
    if (t > 0 && t <= n && t != p) {
        ui::WaitCursor attesa;
        // The other pages in order, with page p put in at position t.
        QList<int> ordine;
        for (int i = 1; i <= n; ++i)
            if (i != p)
                ordine << i;
        // With five pages, p = 2 and t = 4, the list 1, 3, 4, 5 becomes 1, 3, 4, 2, 5. For t = n
        // the index equals the list's size, which appends the page.
        ordine.insert(t - 1, p);
        const QString errore = intake::RicostruisciDcx(LEAD::FileScansione, ordine);
        if (!errore.isEmpty()) {
            ui::MsgBox(errore, ui::vbOKOnly, ui::ProductName);
            return;
        }
        // Loads position p, not t, so the view still matches the number in the page field: it
        // shows the page that has moved into that place.
        controllo().Load(LEAD::FileScansione, 0, p, 1);
    }
    Lead1->show();
}

void frmMultiScan::btModifica_Click()
{
    if (MainApi::ControllaFile(LEAD::FileScansione, false) != 0)
        Salvaimmagine(false);
    Hide();
    // The field holds 0 when the editor opened without a file, and a single-page scan does not
    // change it, hence the minimum of 1.
    long corrente = std::max(1, pagina());
    const QString file = LEAD::FileScansione;
    // The image window shows the editor again, at its page, when it closes.
    LEAD::RitornoAcquisizione = [](int Pagina) {
        // The callback works once; left in place, it would bring the editor back for a later image
        // window as well. It captures nothing, because this form is unloaded by the time it runs.
        LEAD::RitornoAcquisizione = nullptr;
        // Set before the form is shown, since Form_Load reads and clears it.
        frmMultiScan::PaginaDaAprire = std::int16_t(Pagina);
        ui::Forms::instance<frmMultiScan>()->Show(ui::vbModal);
    };
    LEAD::ApriImmagine(file, file, LEAD::PagineScansione, corrente);
    if (Viewer *v = LEAD::FinestraAttiva()) {
        v->CurPagina = std::int16_t(corrente);
        v->setCaption(v->MultiPage > 1 ? file + QStringLiteral(" (") + QString::number(corrente) +
                                             QStringLiteral(" DI ") +
                                             QString::number(v->MultiPage) + QLatin1Char(')')
                                       : file);
        v->F_ViewSnap();
        v->DaAcquisizione = true;
    } else {
        // No image window is active, so the callback is withdrawn.
        LEAD::RitornoAcquisizione = nullptr;
    }
    Unload();
}

// Asks for the save options and writes the image in the control to the scan file. True also when
// there is no image to save; false when the choice is cancelled or an error occurs.
bool frmMultiScan::Salvaimmagine(bool Canc)
{
    if (!haImmagine())
        return true;
    image::ImageControl &c = controllo();
    const int formato = c.InfoFormat();
    QVariant scelta;
    try {
        scelta = ui::AskCustom(QStringLiteral("frmSavePicture"), MainApi::Testo(198),
                               QString::number(formato), [formato, Canc]() -> QVariant {
                                   return intake::strade().OpzioniSalvataggio(formato, Canc);
                               });
    } catch (const std::exception &e) {
        Errori::Mostra(QString::fromStdString(e.what()), Errori::Descrivi(e).numero, ui::vbOKOnly);
        return false;
    }
    const QVariantList o = scelta.toList();
    // The answer holds an acceptance flag followed by the format, colour depth, quality and append
    // flag, in the order Save takes them. A shorter list counts as a cancelled choice.
    if (o.size() < 5 || !o.at(0).toBool())
        return false;
    int codice = 0;
    {
        // The inner block ends the wait cursor before a message box can appear.
        ui::WaitCursor attesa;
        codice = c.Save(LEAD::FileScansione, o.at(1).toInt(), o.at(2).toInt(), o.at(3).toInt(),
                        o.at(4).toBool());
    }
    if (codice != 0) {
        ui::MsgBox(MainApi::Testo(257) + QString::number(codice) + QStringLiteral(", ") +
                   LEAD::TestoErroreLead(codice) + QStringLiteral("' generato."));
        return false;
    }
    return true;
}

// Hands over the path, not the image, so the scan must already be in the file. btAggiungi_Click
// sees to that for several pages, btOk_Click for a single one.
void frmMultiScan::consegna()
{
    FrmAcqEsterno *f = ui::Forms::instance<FrmAcqEsterno>();
    f->TxtPercorso->setText(LEAD::FileScansione);
    f->ImpostaKey();
    f->Show();
    f->Move(0, 0);
    f->DaScansione = true;
}

void frmMultiScan::btOk_Click()
{
    if (GiaEsist) {
        Unload();
        return;
    }
    Hide();
    if (LEAD::ScansioneSingola) {
        // If the save is cancelled or fails, the editor comes back with the scan still in its
        // control, so the user can try again.
        if (MainApi::ControllaFile(LEAD::FileScansione, false) != 0 && !Salvaimmagine(false)) {
            Show(ui::vbModal);
            return;
        }
        if (haImmagine()) {
            consegna();
            Unload();
        }
        return;
    }
    if (haImmagine())
        consegna();
    Unload();
}

void frmMultiScan::btEsci_Click()
{
    // The question is asked only when an image is on display, and No is the default button, so a
    // hasty Return keeps the editor open. Leaving undoes nothing: pages already added to the file
    // stay there.
    if (!GiaEsist && haImmagine() &&
        ui::MsgBox(MainApi::Testo(175), ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                   ui::ProductName) != ui::vbYes)
        return;
    Unload();
}
