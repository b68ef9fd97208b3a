/*
 * Runs a four-page dialog whose controls are the only store of the answers, and writes those
 * answers to FilePassa() at Finish. The constructor builds and connects the controls; Form_Load
 * gives them their texts, fills the drive list and shows page 0. After that, a change of page,
 * output kind or destination ends in aggiorna(), which works out titles, visibility and enabled
 * buttons afresh. Risposte() reads the controls into a Master::Passa whenever it is needed. Next
 * on the destination page and Finish both pass destinazioneValida() before going on.
 */
#include "tools/wizard/FrmWizardMaster.h"

#include "common/Folders.h"
#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

namespace
{

// The wizard's own texts, Italian and English.
QString t(const char *italiano, const char *inglese)
{
    // The literals hold accented letters ("unità"), hence fromUtf8. The language is read at each
    // call; a base other than 0 gives English.
    return QString::fromUtf8(MainApi::BaseLingua == 0 ? italiano : inglese);
}

// The drive list set by ImpostaUnitaOttiche, shared by the whole process. The optional keeps "not
// set" (scan /dev) apart from "set to an empty list" (a computer without drives).
std::optional<QStringList> &unitaProva()
{
    static std::optional<QStringList> u;
    return u;
}

// A page of the wizard, named and put in the stack after the others: its column of controls.
QVBoxLayout *pagina(QStackedWidget *pagine, const char *nome)
{
    auto *p = new QWidget(pagine);
    p->setObjectName(QString::fromLatin1(nome));
    pagine->addWidget(p);
    // Building the layout on p makes p its parentWidget(), which opzione() and spiegazione() rely
    // on to place their controls on the right page.
    return new QVBoxLayout(p);
}

// Radio buttons with the same parent exclude one another, so making the page the parent gives each
// page its own group: choosing OptDVD leaves OptImmagini checked.
QRadioButton *opzione(QVBoxLayout *colonna, const char *nome)
{
    auto *o = new QRadioButton(colonna->parentWidget());
    o->setObjectName(QString::fromLatin1(nome));
    colonna->addWidget(o);
    return o;
}

// The object name matters: Form_Load finds the labels that have no member by it.
QLabel *spiegazione(QVBoxLayout *colonna, const char *nome)
{
    auto *l = new QLabel(colonna->parentWidget());
    l->setObjectName(QString::fromLatin1(nome));
    l->setWordWrap(true);
    colonna->addWidget(l);
    return l;
}

} // namespace

FrmWizardMaster::FrmWizardMaster() : ui::Form(ui::FormKind::Dialog)
{
    LblTitolo = new QLabel(this);
    LblTitolo->setObjectName(QStringLiteral("LblTitolo"));
    QFont grassetto = LblTitolo->font();
    grassetto.setBold(true);
    grassetto.setPointSizeF(grassetto.pointSizeF() * 1.2);
    LblTitolo->setFont(grassetto);
    Pagine = new QStackedWidget(this);
    Pagine->setObjectName(QStringLiteral("Pagine"));

    // Page 1: what to write.
    QVBoxLayout *c1 = pagina(Pagine, "Pagina1");
    spiegazione(c1, "LblUscita");
    OptCartelle = opzione(c1, "OptCartelle");
    OptImmagini = opzione(c1, "OptImmagini");
    OptDischi = opzione(c1, "OptDischi");
    c1->addStretch();
    OptCartelle->setChecked(true);

    // Page 2: where.
    QVBoxLayout *c2 = pagina(Pagine, "Pagina2");
    LblDestinazione = spiegazione(c2, "LblDestinazione");
    auto *riga = new QHBoxLayout;
    TxtDestinazione = new QLineEdit(c2->parentWidget());
    TxtDestinazione->setObjectName(QStringLiteral("TxtDestinazione"));
    CmdSfoglia = new QPushButton(c2->parentWidget());
    CmdSfoglia->setObjectName(QStringLiteral("CmdSfoglia"));
    riga->addWidget(TxtDestinazione, 1);
    riga->addWidget(CmdSfoglia);
    c2->addLayout(riga);
    CboUnita = new QComboBox(c2->parentWidget());
    CboUnita->setObjectName(QStringLiteral("CboUnita"));
    c2->addWidget(CboUnita);
    c2->addStretch();

    // Page 3: the volume size.
    QVBoxLayout *c3 = pagina(Pagine, "Pagina3");
    spiegazione(c3, "LblDimensione");
    OptCD = opzione(c3, "OptCD");
    OptDVD = opzione(c3, "OptDVD");
    c3->addStretch();
    OptCD->setChecked(true);

    // Page 4: what the archive does afterwards.
    QVBoxLayout *c4 = pagina(Pagine, "Pagina4");
    spiegazione(c4, "LblModo");
    OptModo0 = opzione(c4, "OptModo0");
    OptModo1 = opzione(c4, "OptModo1");
    OptModo2 = opzione(c4, "OptModo2");
    c4->addStretch();
    // Mode 1 is open to all three output kinds, so it is also what aggiorna() falls back to when
    // mode 2 is withdrawn.
    OptModo1->setChecked(true);

    CmdIndietro = new QPushButton(this);
    CmdIndietro->setObjectName(QStringLiteral("CmdIndietro"));
    CmdAvanti = new QPushButton(this);
    CmdAvanti->setObjectName(QStringLiteral("CmdAvanti"));
    CmdFine = new QPushButton(this);
    CmdFine->setObjectName(QStringLiteral("CmdFine"));
    CmdAnnulla = new QPushButton(this);
    CmdAnnulla->setObjectName(QStringLiteral("CmdAnnulla"));
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    for (QPushButton *b : {CmdIndietro, CmdAvanti, CmdFine, CmdAnnulla})
        pulsanti->addWidget(b);

    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(LblTitolo);
    colonna->addWidget(Pagine, 1);
    colonna->addLayout(pulsanti);

    // Connected only now, after the defaults are checked: aggiorna() uses controls of several
    // pages and would meet null pointers if a toggle reached it while the form was half built.
    connect(CmdIndietro, &QPushButton::clicked, this, &FrmWizardMaster::CmdIndietro_Click);
    connect(CmdAvanti, &QPushButton::clicked, this, &FrmWizardMaster::CmdAvanti_Click);
    connect(CmdFine, &QPushButton::clicked, this, &FrmWizardMaster::CmdFine_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmWizardMaster::CmdAnnulla_Click);
    connect(CmdSfoglia, &QPushButton::clicked, this, &FrmWizardMaster::CmdSfoglia_Click);
    // A switch emits toggled twice, for the button going off and for the one coming on. aggiorna()
    // can run for both because it derives its result from the controls and not from the signal.
    for (QRadioButton *o : {OptCartelle, OptImmagini, OptDischi})
        connect(o, &QRadioButton::toggled, this, [this] { aggiorna(); });
    // Next waits for a destination: a folder typed, or a drive in the list.
    connect(TxtDestinazione, &QLineEdit::textChanged, this, [this] { aggiorna(); });
    // Emptying or filling the list also emits this signal, so Next follows the drive list even
    // when the user chooses nothing.
    connect(CboUnita, &QComboBox::currentTextChanged, this, [this] { aggiorna(); });
    resize(ui::toPixels(7800), ui::toPixels(4200));
}

void FrmWizardMaster::Form_Load()
{
    setCaption(MainApi::Testo(899));
    // LblUscita, LblDimensione and LblModo are looked up by the names the constructor gave them.
    // Renaming one there without changing it here makes findChild return null, and setText is then
    // called on it.
    findChild<QLabel *>(QStringLiteral("LblUscita"))
        ->setText(t("Come si desidera scrivere i documenti della lista di premasterizzazione?",
                    "How do you want to write the documents of the pre-mastering list?"));
    OptCartelle->setText(t("Cartelle di volume in una cartella o su un supporto scrivibile",
                           "Volume folders in a folder or on a writable medium"));
    OptImmagini->setText(t("Immagini ISO 9660 in una cartella", "ISO 9660 images in a folder"));
    OptDischi->setText(t("Dischi in un'unità ottica", "Discs in an optical drive"));
    CmdSfoglia->setText(t("Sfoglia...", "Browse..."));
    findChild<QLabel *>(QStringLiteral("LblDimensione"))
        ->setText(t("Dimensione di ciascun volume:", "Size of each volume:"));
    OptCD->setText(QStringLiteral("CD 700 MB"));
    OptDVD->setText(QStringLiteral("DVD 4,7 GB"));
    findChild<QLabel *>(QStringLiteral("LblModo"))
        ->setText(t("Dopo la scrittura dei volumi:", "Once the volumes are written:"));
    OptModo0->setText(t("Scrivere i cataloghi dei volumi, senza segnare i documenti",
                        "Write the volume catalogues without flagging the documents"));
    OptModo1->setText(t("Segnare i documenti come masterizzati e aprire la fase di "
                        "masterizzazione (allineamento successivo)",
                        "Flag the documents as burnt and open the mastering phase (align "
                        "later)"));
    OptModo2->setText(t("Segnare i documenti come masterizzati e allineare subito l'archivio "
                        "ai volumi",
                        "Flag the documents as burnt and align the archive to the volumes at "
                        "once"));
    CmdIndietro->setText(t("< Indietro", "< Back"));
    CmdAvanti->setText(t("Avanti >", "Next >"));
    CmdFine->setText(t("Fine", "Finish"));
    CmdAnnulla->setText(t("Annulla", "Cancel"));
    // Cleared first so that loading again does not list a drive twice. The first drive added
    // becomes the current one, so with a drive present Next is open for discs at once.
    CboUnita->clear();
    CboUnita->addItems(UnitaOttiche());
    MostraPagina(0);
}

// Counted from 0, so the destination page, "Page 2" in the constructor, is 1 in the tests made on
// this value.
int FrmWizardMaster::Pagina() const
{
    return Pagine->currentIndex();
}

// The index is held within the stack: with four pages, -1 shows page 0 and 4 shows page 3.
// aggiorna() is called here because no signal of the stack is connected to it.
void FrmWizardMaster::MostraPagina(int pagina)
{
    Pagine->setCurrentIndex(qBound(0, pagina, Pagine->count() - 1));
    aggiorna();
}

void FrmWizardMaster::aggiorna()
{
    const int p = Pagina();
    // Indexed by page without a check: a page added or moved in the constructor needs its title at
    // the same place in both arrays.
    static const char *const titoliIt[] = {"Che cosa scrivere", "Destinazione",
                                           "Dimensione dei volumi", "Al termine"};
    static const char *const titoliEn[] = {"What to write", "Destination", "Volume size",
                                           "Afterwards"};
    LblTitolo->setText(t(titoliIt[p], titoliEn[p]));
    const bool dischi = OptDischi->isChecked();
    LblDestinazione->setText(dischi ? t("Unità ottica in cui inserire i dischi vuoti:",
                                        "Optical drive for the blank discs:")
                                    : t("Cartella o supporto scrivibile di destinazione:",
                                        "Destination folder or writable medium:"));
    // Only visibility changes, so a folder already typed is still there when the user goes from
    // discs back to folders.
    TxtDestinazione->setVisible(!dischi);
    CmdSfoglia->setVisible(!dischi);
    CboUnita->setVisible(dischi);
    // The volumes are read back at once only from folders: images and discs are aligned later.
    OptModo2->setEnabled(OptCartelle->isChecked());
    // A disabled radio button would stay checked and Risposte() would still return mode 2. The
    // change is one way: with mode 2 chosen, going to discs sets mode 1, and returning to folders
    // leaves it at 1.
    if (!OptModo2->isEnabled() && OptModo2->isChecked())
        OptModo1->setChecked(true);
    CmdIndietro->setEnabled(p > 0);
    // Risposte() trims the destination, so blanks alone keep Next disabled. Whether the folder
    // exists is checked when Next is pressed, not at each key.
    CmdAvanti->setEnabled(p < Pagine->count() - 1 &&
                          (p != 1 || !Risposte().destinazione.isEmpty()));
    CmdFine->setEnabled(p == Pagine->count() - 1);
}

// Shows its own message when it refuses, so callers only have to stay on or return to the
// destination page. Discs need just a drive name; folders and images need a directory that exists.
bool FrmWizardMaster::destinazioneValida()
{
    // One message at a time: a press that comes while the message is up (a click queued
    // behind it, an accessibility action) adds no second one.
    if (inMessaggio_)
        return false;
    const Master::Passa r = Risposte();
    // Tested before the rest and for both kinds of destination; its message takes precedence over
    // the "no drive" and "no folder" ones.
    const bool controllo = Generiche::CaratteriDiControllo(r.destinazione);
    const bool valida =
        !controllo && (r.uscita == Master::Uscita::Dischi ? !r.destinazione.isEmpty()
                                                          : QFileInfo(r.destinazione).isDir());
    if (!valida) {
        inMessaggio_ = true;
        ui::MsgBox(controllo ? t("Il nome della destinazione contiene un carattere di controllo "
                                 "(a capo, tabulazione ...).",
                                 "The destination's name holds a control character (line break, "
                                 "tab ...).")
                   : r.uscita == Master::Uscita::Dischi
                       ? t("Nessuna unità ottica scelta.", "No optical drive chosen.")
                       : t("La cartella di destinazione non esiste.",
                           "The destination folder does not exist."),
                   ui::vbExclamation, MainApi::Testo(899));
        inMessaggio_ = false;
    }
    return valida;
}

// Going back checks nothing, so the page can be left with a destination still missing or wrong.
void FrmWizardMaster::CmdIndietro_Click()
{
    MostraPagina(Pagina() - 1);
}

void FrmWizardMaster::CmdAvanti_Click()
{
    if (Pagina() == 1 && !destinazioneValida())
        return;
    MostraPagina(Pagina() + 1);
}

// The destination is checked again because the folder may have gone since page 1 was left; a
// refusal brings the user back to that page.
void FrmWizardMaster::CmdFine_Click()
{
    if (!destinazioneValida()) {
        MostraPagina(1);
        return;
    }
    // QSaveFile does not create missing folders. The result is not looked at here: if the folder
    // is still missing, open() below fails and reports it.
    QDir().mkpath(QFileInfo(FilePassa()).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a reader finds
    // either the former content or all the answers. After a failure the form stays open and Finish
    // can be pressed again.
    QSaveFile file(FilePassa());
    if (!file.open(QIODevice::WriteOnly) || file.write(Master::ScriviPassa(Risposte())) < 0 ||
        !file.commit()) {
        ui::MsgBox(file.errorString(), ui::vbExclamation, MainApi::Testo(899));
        return;
    }
    // main() quits when the form is destroyed, so this comes after the commit.
    ui::Forms::unload(this);
}

// Nothing is written before Finish, so there is nothing to undo.
void FrmWizardMaster::CmdAnnulla_Click()
{
    ui::Forms::unload(this);
}

void FrmWizardMaster::CmdSfoglia_Click()
{
    const QString scelta =
        QFileDialog::getExistingDirectory(this, LblDestinazione->text(), TxtDestinazione->text());
    // An empty result means the chooser was cancelled, and the typed text stays. Otherwise setText
    // emits textChanged, which updates Next.
    if (!scelta.isEmpty())
        TxtDestinazione->setText(QDir::toNativeSeparators(scelta));
}

// OptImmagini, OptDVD and OptModo1 checked give Immagini, kVolumeDvd and 1. With neither discs nor
// images checked the output is folders.
Master::Passa FrmWizardMaster::Risposte() const
{
    Master::Passa r;
    r.uscita = OptDischi->isChecked()     ? Master::Uscita::Dischi
               : OptImmagini->isChecked() ? Master::Uscita::Immagini
                                          : Master::Uscita::Cartelle;
    // Depends on r.uscita, set just above: for discs the drive counts and a folder typed earlier
    // is ignored.
    r.destinazione = r.uscita == Master::Uscita::Dischi ? CboUnita->currentText().trimmed()
                                                        : TxtDestinazione->text().trimmed();
    r.dimensioneVolume = OptDVD->isChecked() ? Master::kVolumeDvd : Master::kVolumeCd;
    r.modo = OptModo2->isChecked() ? 2 : OptModo1->isChecked() ? 1 : 0;
    return r;
}

QString FrmWizardMaster::FilePassa()
{
    return QDir(common::dataHome()).filePath(QString::fromLatin1(Master::kPassaLog));
}

// A list that was set wins, even an empty one. Otherwise device nodes are listed, which needs
// QDir::System as they are not regular files: "sr0" becomes "/dev/sr0".
QStringList FrmWizardMaster::UnitaOttiche()
{
    if (unitaProva())
        return *unitaProva();
    QStringList unita;
    for (const QString &nome :
         QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr*")}, QDir::System))
        unita << QStringLiteral("/dev/") + nome;
    return unita;
}

// Once called, /dev is no longer scanned in this process. A form already loaded keeps the entries
// its list was filled with.
void FrmWizardMaster::ImpostaUnitaOttiche(const QStringList &unita)
{
    unitaProva() = unita;
}
