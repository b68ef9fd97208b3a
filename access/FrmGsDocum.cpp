/*
 * Shows one document's record in a three-tab dialog and stores what the user changes. PrendiDocum
 * clears the dialog, locates the file, fills the boxes and records the file's compressed,
 * encrypted and indexed states; CmdOk_Click acts on a check box only where it differs from its
 * recorded state. OK works in a fixed order: author and type are checked, the catalogue data
 * stored, then encryption, compression and index follow, so a stop part way leaves the earlier
 * steps done. statoIndice and aggiornaIndice share one full-text engine through motore() and
 * release it after each use.
 */
#include "access/FrmGsDocum.h"

#include "access/Controllo.h"
#include "access/MainApi.h"
#include "access/StatoAccesso.h"

#include "common/Date.h"
#include "common/Errori.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "common/TastiDialogo.h"
#include "common/Utilita.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "platform/crypt/Velmora32.h"
#include "platform/db/Transaction.h"
#include "platform/fulltext/MotoreFullText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>

using accesso::controllo;
using MainApi::Testo;
using velmora::fulltext::MotoreFullText;

namespace
{

// The longest comment the box keeps, counted as QString counts it, in UTF-16 units: a character
// outside the basic plane takes two of the 512.
constexpr int kLunghezzaCommento = 512;

// A read-only line edit for a stored value. Unlike a plain label it lets the user scroll through
// and copy a text longer than the box.
QLineEdit *sola(QWidget *padre, const char *nome)
{
    auto *c = controllo<QLineEdit>(padre, nome);
    c->setReadOnly(true);
    return c;
}

// The limit also cuts text set by code, not just typing: a picked name of 35 characters that
// Ritorno puts into a box of 30 keeps its first 30.
QLineEdit *casella(QWidget *padre, const char *nome, int lunghezza)
{
    auto *c = controllo<QLineEdit>(padre, nome);
    c->setMaxLength(lunghezza);
    return c;
}

// The engine is closed and released on every way out of a step that used it.
class UsoMotore
{
public:
    explicit UsoMotore(MotoreFullText &m) : m_(m) {}
    ~UsoMotore()
    {
        // Closed first and released second, so the engine is still attached when its index is
        // closed.
        m_.ChiudiIndice();
        m_.Rilascia();
    }

private:
    // Not owned: the dialog's Motore holds the engine, which must outlive this guard.
    MotoreFullText &m_;
};

} // namespace

// Builds and connects the controls once and leaves nearly all texts empty; Form_Load reads the
// captions by number. Values of the document appear only when PrendiDocum runs.
FrmGsDocum::FrmGsDocum() : ui::Form(ui::FormKind::Dialog)
{
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    Tab = controllo<QTabWidget>(this, "Tab");

    // Tab 0: the dates, the file and the relatives.
    auto *caratteristiche = new QWidget(Tab);
    LblDtCreaz = controllo<QLabel>(caratteristiche, "LblDtCreaz");
    LblDtCreazione = sola(caratteristiche, "LblDtCreazione");
    LblDsDtUltLettura = controllo<QLabel>(caratteristiche, "LblDsDtUltLettura");
    LblDtUltLettura = sola(caratteristiche, "LblDtUltLettura");
    // Path, unit data and the three state boxes are children of this group, so hiding it for a
    // linked copy takes them all off the tab together.
    FrmTipo = controllo<QGroupBox>(caratteristiche, "FrmTipo");
    LblDsPercorso = controllo<QLabel>(FrmTipo, "LblDsPercorso");
    LblPercorso = sola(FrmTipo, "LblPercorso");
    LblTipoDrv = controllo<QLabel>(FrmTipo, "LblTipoDrv");
    LblDsTipoDrv = sola(FrmTipo, "LblDsTipoDrv");
    LblLabel = controllo<QLabel>(FrmTipo, "LblLabel");
    LblDsLabel = sola(FrmTipo, "LblDsLabel");
    LblUnita = controllo<QLabel>(FrmTipo, "LblUnita");
    LblDsUnita = sola(FrmTipo, "LblDsUnita");
    ChkCompatta = controllo<QCheckBox>(FrmTipo, "ChkCompatta");
    ChkCriptato = controllo<QCheckBox>(FrmTipo, "ChkCriptato");
    ChkIndicizza = controllo<QCheckBox>(FrmTipo, "ChkIndicizza");
    CmdTrova = controllo<QPushButton>(caratteristiche, "CmdTrova");
    auto *date = new QFormLayout;
    date->addRow(LblDtCreaz, LblDtCreazione);
    date->addRow(LblDsDtUltLettura, LblDtUltLettura);
    auto *file = new QFormLayout;
    file->addRow(LblDsPercorso, LblPercorso);
    file->addRow(LblUnita, LblDsUnita);
    file->addRow(LblLabel, LblDsLabel);
    file->addRow(LblTipoDrv, LblDsTipoDrv);
    auto *stati = new QHBoxLayout;
    for (QCheckBox *c : {ChkCompatta, ChkCriptato, ChkIndicizza})
        stati->addWidget(c);
    stati->addStretch();
    auto *riquadro = new QVBoxLayout(FrmTipo);
    riquadro->addLayout(file);
    riquadro->addLayout(stati);
    auto *colonna0 = new QVBoxLayout(caratteristiche);
    colonna0->addLayout(date);
    colonna0->addWidget(FrmTipo);
    auto *trova = new QHBoxLayout;
    trova->addStretch();
    trova->addWidget(CmdTrova);
    colonna0->addLayout(trova);
    colonna0->addStretch();

    // Tab 1: the comment.
    auto *commento = new QWidget(Tab);
    TxtCommento = controllo<QPlainTextEdit>(commento, "TxtCommento");
    TxtCommento->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // setPlainText raises textChanged again from inside this handler. The second pass finds
    // exactly 512 units, which is not over the limit, and ends the recursion. A paste that brings
    // the text to 600 is cut to its first 512 this way.
    connect(TxtCommento, &QPlainTextEdit::textChanged, this, [this] {
        const QString testo = TxtCommento->toPlainText();
        if (testo.size() > kLunghezzaCommento)
            TxtCommento->setPlainText(testo.left(kLunghezzaCommento));
    });
    (new QVBoxLayout(commento))->addWidget(TxtCommento);

    // Tab 2: the catalogue data.
    auto *dettagli = new QWidget(Tab);
    Label1 = controllo<QLabel>(dettagli, "Label1");
    LblCodice = sola(dettagli, "LblCodice");
    LblTitolo = controllo<QLabel>(dettagli, "LblTitolo");
    TxtTitolo = casella(dettagli, "TxtTitolo", 30);
    LblProprietario = controllo<QLabel>(dettagli, "LblProprietario");
    LblCartella = sola(dettagli, "LblCartella");
    LblDsSCartella = controllo<QLabel>(dettagli, "LblDsSCartella");
    LblSottoCartella = sola(dettagli, "LblSottoCartella");
    LblDsAutore = controllo<QLabel>(dettagli, "LblDsAutore");
    TxtAutore = casella(dettagli, "TxtAutore", 30);
    CmdAutore = controllo<QPushButton>(dettagli, "CmdAutore");
    LblDataDocumento = controllo<QLabel>(dettagli, "LblDataDocumento");
    LblDtDocumento = sola(dettagli, "LblDtDocumento");
    LblTipo = controllo<QLabel>(dettagli, "LblTipo");
    TxtTipoDocumento = casella(dettagli, "TxtTipoDocumento", 30);
    CmdTipo = controllo<QPushButton>(dettagli, "CmdTipo");
    for (QPushButton *b : {CmdAutore, CmdTipo}) {
        b->setText(QStringLiteral("..."));
        b->setFixedWidth(ui::toPixels(400));
    }
    // The row layout is created without a parent; the form layout takes ownership when addRow
    // receives it.
    auto conPulsante = [](QLineEdit *c, QPushButton *b) {
        auto *riga = new QHBoxLayout;
        riga->addWidget(c);
        riga->addWidget(b);
        return riga;
    };
    auto *campi = new QFormLayout(dettagli);
    campi->addRow(Label1, LblCodice);
    campi->addRow(LblTitolo, TxtTitolo);
    campi->addRow(LblProprietario, LblCartella);
    campi->addRow(LblDsSCartella, LblSottoCartella);
    campi->addRow(LblDsAutore, conPulsante(TxtAutore, CmdAutore));
    campi->addRow(LblDataDocumento, LblDtDocumento);
    campi->addRow(LblTipo, conPulsante(TxtTipoDocumento, CmdTipo));

    // The order matters: Form_Load names the tabs by their index 0, 1 and 2.
    Tab->addTab(caratteristiche, QString());
    Tab->addTab(commento, QString());
    Tab->addTab(dettagli, QString());

    CmdOk = controllo<QPushButton>(this, "CmdOk");
    CmdAnnulla = controllo<QPushButton>(this, "CmdAnnulla");
    auto *colonna = new QVBoxLayout(this);
    colonna->addWidget(Tab);
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    colonna->addLayout(riga);
    setMinimumWidth(ui::toPixels(7200));

    connect(CmdAutore, &QPushButton::clicked, this, &FrmGsDocum::CmdAutore_Click);
    connect(CmdTipo, &QPushButton::clicked, this, &FrmGsDocum::CmdTipo_Click);
    connect(CmdTrova, &QPushButton::clicked, this, &FrmGsDocum::CmdTrova_Click);
    connect(CmdOk, &QPushButton::clicked, this, &FrmGsDocum::CmdOk_Click);
    connect(CmdAnnulla, &QPushButton::clicked, this, &FrmGsDocum::CmdAnnulla_Click);
    new TastiDialogo(this, CmdOk, CmdAnnulla);
}

// Defined here, where MotoreFullText is a complete type. The header only forward-declares it, and
// unique_ptr needs the full type to delete the engine.
FrmGsDocum::~FrmGsDocum() = default;

void FrmGsDocum::Form_Load()
{
    Tab->setTabText(0, Testo(198));
    Tab->setTabText(1, Testo(216));
    Tab->setTabText(2, Testo(630));
    Tab->setCurrentIndex(0);
    setCaption(Testo(308));
    CmdOk->setText(Testo(74));
    CmdAnnulla->setText(Testo(44));
    ChkCompatta->setText(Testo(315));
    ChkCriptato->setText(Testo(316));
    ChkIndicizza->setText(Testo(915));
    LblDsSCartella->setText(Testo(569));
    LblProprietario->setText(Testo(205));
    LblTipo->setText(Testo(592));
    LblTipoDrv->setText(Testo(592));
    LblDataDocumento->setText(Testo(229));
    LblTitolo->setText(Testo(594));
    Label1->setText(Testo(210));
    LblDsAutore->setText(Testo(186));
    LblLabel->setText(Testo(399));
    LblUnita->setText(Testo(610));
    LblDsPercorso->setText(Testo(470));
    LblDtCreaz->setText(Testo(225));
    LblDsDtUltLettura->setText(Testo(228));
    // Both captions of CmdTrova are kept as strings because the choice depends on the document.
    // PrendiDocum takes one of them, so Form_Load must have run before it or the button gets an
    // empty caption.
    TestoTrovaOriginale = Testo(1024);
    TestoTrovaCollegati = Testo(1025);
}

void FrmGsDocum::Form_Activate()
{
    // Decided at each activation and not in azzera, so PrendiDocum leaves the visibility of this
    // box alone. The same flag makes PrendiDocum skip the index lookup.
    ChkIndicizza->setVisible(!MainDb::IndiceFullTextAssente);
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmGsDocum::Form_Unload(int &)
{
    // The engine exists only if some index step asked for it. It is released but not destroyed, so
    // motore() can attach the same object again.
    if (Motore)
        Motore->Rilascia();
}

// Undoes what an earlier PrendiDocum hid, disabled or filled, because the same dialog object can
// be loaded with another document. Without it a document on a CD would leave its disabled boxes to
// the next one. PercorsoFile, TestoCodice and CodiceDocumento are not touched here.
void FrmGsDocum::azzera()
{
    StatoCompattato = StatoCriptato = StatoIndicizzato = false;
    for (QCheckBox *c : {ChkCompatta, ChkCriptato, ChkIndicizza}) {
        c->setChecked(false);
        c->setEnabled(true);
    }
    ChkCompatta->setVisible(true);
    ChkCriptato->setVisible(true);
    FrmTipo->setVisible(true);
    CmdTrova->setVisible(true);
    ModoCollegamento.clear();
    CodiceFullText = 0;
    for (QLineEdit *c : {LblCodice, TxtTitolo, TxtAutore, LblCartella, LblSottoCartella,
                         TxtTipoDocumento, LblPercorso, LblDtCreazione, LblDtDocumento,
                         LblDtUltLettura, LblDsUnita, LblDsLabel, LblDsTipoDrv})
        c->clear();
    TxtCommento->clear();
}

// The dialog's engine, made the first time, attached to the open archive.
MotoreFullText &FrmGsDocum::motore()
{
    // Created on first need, so a dialog that never reaches an index step has no engine.
    if (!Motore)
        Motore = std::make_unique<MotoreFullText>();
    // Repeated on every call, since the guard in the callers releases the engine after each use
    // and the database handles are passed as they stand now.
    Motore->Collega(MainDb::DbArchivio, MainDb::DbAppoggio, MainDb::SpazioLavoro);
    return *Motore;
}

// Whether the document is in the full-text index, read without taking the index for writing.
void FrmGsDocum::statoIndice()
{
    MotoreFullText &m = motore();
    UsoMotore uso(m);
    // An index that cannot be opened is not reported: the box simply stays unticked, as azzera
    // left it.
    if (!m.ApriIndice(MainDb::PathIndiceFullText))
        return;
    QString nessuno, messaggio;
    qint32 entry = 0;
    // Only the result and the entry number are used; the path goes in empty and the message is
    // dropped. Any result other than 0 ticks the box, so both 1 and 2, which aggiornaIndice treats
    // differently, show as indexed.
    const int stato = m.CercaDocumento(CodiceDocumento, entry, nessuno, messaggio);
    CodiceFullText = entry;
    ChkIndicizza->setChecked(stato != 0);
}

void FrmGsDocum::PrendiDocum(std::int32_t Codice)
{
    // Must come first: the code below sets only what differs from the cleared state, such as a
    // hidden button or a ticked box.
    azzera();
    CodiceDocumento = Codice;
    // Document access works on a local copy, so the lookups below keep using the number that was
    // asked for.
    std::int32_t codice = Codice;
    QString percorso;
    const bool localizzato = MainApi::AccediDocumento(codice, QStringLiteral("C"), &percorso);
    // A linked copy answers True with nothing located.
    const bool trovato = localizzato && !percorso.isEmpty();
    if (trovato)
        PercorsoFile = percorso;
    // Without access to the file its protection cannot be read or changed, so both boxes
    // disappear; the catalogue data is still loaded below.
    if (!localizzato) {
        ChkCriptato->setVisible(false);
        ChkCompatta->setVisible(false);
    }
    MainApi::LeggiInfoUnita(PercorsoFile, false);

    try {
        const std::optional<MainDb::DatiDocumento> doc = MainDb::Documento(Codice);
        // With no record the user is told and the fields stay blank. This early return makes the
        // same Idle call as the normal end.
        if (!doc) {
            ui::MsgBox(Testo(212), ui::vbOKOnly);
            db::DBEngine::Idle(db::dbFreeLocks);
            return;
        }
        QString provenienza = doc->provenienza;
        TxtTitolo->setText(doc->titolo);
        LblPercorso->setText(doc->path);
        LblDtCreazione->setText(Generiche::FormattaData(doc->dtcreazione, QStringLiteral("/")));
        LblDtDocumento->setText(Generiche::FormattaData(doc->dtdocumento, QStringLiteral("/")));
        LblDtUltLettura->setText(Generiche::FormattaData(doc->dtultlettura, QStringLiteral("/")));

        // Three cases. A linked copy hides the file group and offers its original (\"O\"); a
        // document with linked copies offers those (\"L\"); otherwise there is nothing to find and
        // the button goes. The linked copy is tested first, so it wins if both hold.
        // CmdTrova_Click passes the mode on.
        if (MainDb::DocumentoCollegato(0, provenienza)) {
            FrmTipo->setVisible(false);
            CmdTrova->setText(TestoTrovaOriginale);
            ModoCollegamento = QStringLiteral("O");
        } else if (MainDb::HaFigli(Codice)) {
            CmdTrova->setText(TestoTrovaCollegati);
            ModoCollegamento = QStringLiteral("L");
        } else {
            CmdTrova->setVisible(false);
        }
        TestoCodice = QString::number(Codice);
        LblCodice->setText(TestoCodice);

        // Code 0 stands for no author, the same value CmdOk_Click stores for a blank box. A code
        // whose name is not found also leaves the box empty.
        if (doc->cdautore != 0)
            TxtAutore->setText(MainDb::NomeAutore(doc->cdautore).value_or(QString()));
        const std::optional<MainDb::DatiCartella> cartella =
            MainDb::Cartella(doc->cdprop, doc->tipoprop);
        LblCartella->setText(cartella ? cartella->descrizione : QString());
        const std::optional<MainDb::DatiSottoCartella> sotto =
            MainDb::SottoCartella(doc->sottocartella);
        LblSottoCartella->setText(sotto ? sotto->descrizione : QString());
        if (doc->tipodocumento != 0)
            TxtTipoDocumento->setText(
                MainDb::NomeTipoDocumento(doc->tipodocumento).value_or(QString()));
        QString commento;
        MainDb::LeggiCommento(Codice, commento);
        TxtCommento->setPlainText(commento);

        // When the unit is unknown the three fields keep the blanks from azzera, and the CD test
        // further down then fails.
        if (const std::optional<MainDb::DatiUnita> unita = MainDb::Unita(doc->cdunita)) {
            LblDsUnita->setText(unita->unita);
            LblDsLabel->setText(unita->label);
            LblDsTipoDrv->setText(unita->tipo);
        }

        if (!MainDb::IndiceFullTextAssente)
            statoIndice();

        if (trovato) {
            // Relies on the unit type filled in just above, so this block cannot move before it.
            // Compression is tested before encryption: a compressed file gets that box ticked and
            // the encryption box disabled, and IsEncoded is not asked at all.
            if (LblDsTipoDrv->text() == QLatin1String("CD")) {
                // A CD cannot be rewritten: its file is never protected.
                ChkCriptato->setEnabled(false);
                ChkCompatta->setEnabled(false);
            } else if (Velmora32::IsZipped(PercorsoFile) != 0) {
                ChkCompatta->setChecked(true);
                ChkCriptato->setEnabled(false);
            } else if (Velmora32::IsEncoded(PercorsoFile) != 0) {
                ChkCriptato->setChecked(true);
            }
            // Taken after the boxes are set, as the baseline for OK. For an encrypted file both
            // box and state are true; unticking gives false against true, and OK then asks about
            // removing the encryption.
            StatoCriptato = ChkCriptato->isChecked();
            StatoCompattato = ChkCompatta->isChecked();
            StatoIndicizzato = ChkIndicizza->isChecked();
        }
    } catch (const std::exception &e) {
        Errori::Mostra(e, QString(), ui::vbOKOnly);
    }
    db::DBEngine::Idle(db::dbFreeLocks);
}

// Puts a picked name into its box; the kind is compared without regard to case and an unknown kind
// changes nothing. The parameter Testo hides the message function of the same name inside this
// method.
void FrmGsDocum::Ritorno(const QString &Testo, const QString &Argomento, const QVariant &)
{
    // Trimming serves only the comparison: \" DEFAULT \" empties the box, while another name is
    // passed on with its blanks.
    const QString testo = Testo.trimmed() == QLatin1String("DEFAULT") ? QString() : Testo;
    const QString tipo = Argomento.toUpper();
    if (tipo == QLatin1String("AUTORE"))
        TxtAutore->setText(testo);
    else if (tipo == QLatin1String("DOCUMENTO"))
        TxtTipoDocumento->setText(testo);
}

void FrmGsDocum::CmdAutore_Click()
{
    // The current text goes along to the picker; the choice comes back through Ritorno as
    // \"AUTORE\".
    Accesso::strade().ScegliAutore(TxtAutore->text());
}

void FrmGsDocum::CmdTipo_Click()
{
    Accesso::strade().ScegliTipoDocumento(TxtTipoDocumento->text());
}

void FrmGsDocum::CmdTrova_Click()
{
    // Number and mode are copied before Unload, so nothing is read from the dialog once it has
    // been closed. Edits not yet confirmed with OK are not stored.
    const std::int32_t codice = CodiceDocumento;
    const QString modo = ModoCollegamento;
    Unload();
    Accesso::strade().MostraCollegati(codice, modo);
}

// Stores nothing, but does not undo what an earlier OK completed before it stopped.
void FrmGsDocum::CmdAnnulla_Click()
{
    Unload();
}

void FrmGsDocum::CmdOk_Click()
{
    // The author and the type must exist as typed; a blank box stores no author or type.
    auto codice = [](QLineEdit *casella, std::int32_t (*cerca)(const QString &)) -> std::int32_t {
        // 0 is returned for a blank box and also when the lookup throws. The checks below tell the
        // two apart by looking at the text again: a box holding only blanks gives 0 and passes, a
        // typed name that gives 0 is refused.
        if (casella->text().trimmed().isEmpty())
            return 0;
        try {
            return cerca(casella->text());
        } catch (const std::exception &) {
            return 0;
        }
    };
    const std::int32_t cdautore = codice(TxtAutore, &MainDb::CodiceAutore);
    // Both names are checked before anything is written, so a refusal here leaves the record and
    // the file as they were and the dialog open.
    if (cdautore == 0 && !TxtAutore->text().trimmed().isEmpty()) {
        ui::MsgBox(Testo(183) + Testo(696), ui::vbInformation, ui::ProductName);
        return;
    }
    const std::int32_t tipodocumento = codice(TxtTipoDocumento, &MainDb::CodiceTipoDocumento);
    if (tipodocumento == 0 && !TxtTipoDocumento->text().trimmed().isEmpty()) {
        ui::MsgBox(Testo(647) + Testo(696), ui::vbInformation, ui::ProductName);
        return;
    }
    // The number is read back from the read-only box. If storing fails the file steps are not
    // reached, so the file's protection never changes without the catalogue data.
    if (!MainDb::AggiornaDocumento(LblCodice->text().toInt(), TxtTitolo->text(),
                                   TxtCommento->toPlainText(), LblCartella->text(),
                                   TxtAutore->text(), cdautore, TxtTipoDocumento->text(),
                                   tipodocumento)) {
        ui::MsgBox(Testo(501), ui::vbOKOnly, ui::ProductName);
        return;
    }

    // The file's protection: each change after its question, the recorded state read again from
    // the file afterwards.
    const auto criptato = [this] { return Velmora32::IsEncoded(PercorsoFile) != 0; };
    const auto compattato = [this] { return Velmora32::IsZipped(PercorsoFile) != 0; };
    if (ChkCriptato->isChecked() != StatoCriptato) {
        if (ChkCriptato->isChecked()) {
            if (ui::MsgBox(Testo(677), ui::vbYesNo + ui::vbQuestion, ui::ProductName) ==
                ui::vbYes) {
                // The dialog is hidden and disabled while the password is asked and the file is
                // processed. Both are undone after the if, so a cancelled password brings the
                // dialog back too.
                Hide();
                setEnabled(false);
                QString password;
                if (Generiche::ChiediPassword(password)) {
                    // The two flags select the work: here encryption alone, in the compression
                    // step below the reverse, with no password.
                    bool cripta = true, comprimi = false;
                    MainApi::ProteggiDocumento(PercorsoFile, password, cripta, comprimi);
                } else {
                    ui::MsgBox(Testo(332), ui::vbInformation, ui::ProductName);
                }
                setEnabled(true);
                Show();
            }
        } else if (ui::MsgBox(Testo(678), ui::vbYesNo + ui::vbInformation, ui::ProductName) ==
                   ui::vbYes) {
            Hide();
            QString inPosto;
            MainApi::DecrittografaFile(PercorsoFile, inPosto);
            Show();
        }
        // Runs after a \"no\" as well, when it just confirms the old state.
        StatoCriptato = criptato();
    }
    if (ChkCompatta->isChecked() != StatoCompattato) {
        if (ChkCompatta->isChecked()) {
            if (ui::MsgBox(Testo(679), ui::vbYesNo + ui::vbQuestion, ui::ProductName) ==
                ui::vbYes) {
                Hide();
                setEnabled(false);
                bool cripta = false, comprimi = true;
                MainApi::ProteggiDocumento(PercorsoFile, QString(), cripta, comprimi);
                setEnabled(true);
                Show();
            }
        } else if (ui::MsgBox(Testo(680), ui::vbYesNo + ui::vbQuestion, ui::ProductName) ==
                   ui::vbYes) {
            // Restored in place by the library, which rewrites the file whole or not at all.
            Hide();
            QString inPosto;
            const QString errore = MainApi::DecomprimiFile(PercorsoFile, inPosto);
            Show();
            // Read here too, because the return on error skips the common reading after this
            // block. The dialog then stays open and a second OK compares with the file's real
            // state.
            StatoCompattato = compattato();
            if (!errore.isEmpty()) {
                ui::MsgBox(Testo(496) + errore, ui::vbOKOnly, ui::ProductName);
                return;
            }
        }
        StatoCompattato = compattato();
    }

    // The index comes last, after the file has its final form. If this step fails the dialog stays
    // open with the catalogue data and protection already changed.
    if (ChkIndicizza->isChecked() != StatoIndicizzato && !aggiornaIndice())
        return;
    Unload();
}

bool FrmGsDocum::aggiornaIndice()
{
    MotoreFullText &m = motore();
    // Set up before the first return, so every exit below closes and releases the engine.
    UsoMotore uso(m);
    // Without a usable engine the request is dropped and OK goes on to close the dialog.
    if (!m.Disponibile())
        return true;
    ui::WaitCursor attesa;
    if (!ChkIndicizza->isChecked()) {
        // Out of the index.
        if (!m.ApriIndice(MainDb::PathIndiceFullText))
            return false;
        QString nessuno, messaggio;
        qint32 entry = 0;
        // The entry number is looked up again and not taken from CodiceFullText. A document that
        // is not found counts as already removed, and the step still succeeds.
        if (m.CercaDocumento(CodiceDocumento, entry, nessuno, messaggio) != 0) {
            CodiceFullText = entry;
            m.RimuoviDocumento(CodiceFullText);
        }
        m.ApplicaRimozioni();
        StatoIndicizzato = false;
        return true;
    }

    // Into the index: the file is located again.
    std::int32_t codice = TestoCodice.toInt();
    QString percorso;
    // A file that cannot be reached is not indexed, but this does not hold the dialog open.
    if (!MainApi::AccediDocumento(codice, QStringLiteral("C"), &percorso))
        return true;
    // Attached again after document access and before the index is opened; it returns the same
    // object that m already refers to.
    motore();
    if (!m.ApriIndice(MainDb::PathIndiceFullText))
        return false;
    const std::optional<MainDb::DatiDocumento> doc = MainDb::Documento(codice);
    // Documents whose trimmed origin is SCANN are never indexed from here: the user gets a message
    // and the recorded state stays as it was.
    if (doc && doc->provenienza.trimmed() == QLatin1String("SCANN")) {
        ui::MsgBox(Testo(920) + QLatin1Char(' ') + Testo(921), ui::vbInformation, ui::ProductName);
        return true;
    }
    QString messaggio;
    qint32 entry = 0;
    bool daIndicizzare = false;
    // 0 means not in the index, so it is added. 1 means an entry exists, which is removed first so
    // the document does not end up there twice; if the removal fails nothing is added. 2 only
    // shows a message, and other results do nothing.
    switch (m.CercaDocumento(codice, entry, percorso, messaggio)) {
    case 0:
        daIndicizzare = true;
        break;
    case 1:
        daIndicizzare = m.RimuoviDocumento(entry);
        break;
    case 2:
        ui::MsgBox(Testo(810) + QLatin1Char('\n') + Testo(168), ui::vbInformation, ui::ProductName);
        break;
    default:
        break;
    }
    CodiceFullText = entry;
    // The lookup is finished, so the index is closed before it is opened again for writing.
    m.ChiudiIndice();
    if (!daIndicizzare)
        return true;
    // 0 means that writing could not start; the dialog stays open.
    if (m.IniziaScrittura(MainDb::PathIndiceFullText, false) == 0)
        return false;
    QString avviso;
    int stato = -1;
    bool fermo = false;
    // Only -1 counts as indexed. A warning is shown whatever the result, so a message does not by
    // itself mean failure.
    const bool indicizzato = m.IndicizzaFile(percorso, TestoCodice, avviso, stato, fermo) == -1;
    if (!avviso.isEmpty())
        ui::MsgBox(avviso, ui::vbOKOnly, ui::ProductName);
    // FineScrittura stands on the left on purpose: && would skip it after a failed indexing, and
    // the writing begun above would never be ended.
    StatoIndicizzato = m.FineScrittura(0) && indicizzato;
    return true;
}
