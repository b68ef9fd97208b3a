/*
 * Runs the window that archives files one at a time, either a single file, one handed over by the
 * explorer, or a list stepped through with the back and forward buttons. Setting the path
 * refreshes the compressed and encrypted marks, and ImpostaKey then examines the file and proposes
 * folder, type and title. OK runs Controlla and then Acquisisci, in that order, because the second
 * works on the codes and flags the first left in `stato_`. What follows depends on the mode: the
 * next file is loaded, the boxes are cleared, or the outcome goes back to the explorer and the
 * window is hidden.
 */
#include "intake/FrmAcqEsterno.h"

#include "access/MainApi.h"
#include "common/Date.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "common/Utilita.h"
#include "database/MainDb.h"
#include "database/Righe.h"
#include "intake/FrmStory.h"
#include "intake/Registro.h"
#include "intake/Strade.h"
#include "platform/crypt/Velmora32.h"
#include "platform/db/Dao.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QCheckBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{

// A `massimo` of 0 sets no limit here and leaves Qt's own default length in force.
QLineEdit *casella(QWidget *genitore, const char *nome, int massimo)
{
    auto *c = new QLineEdit(genitore);
    c->setObjectName(QString::fromLatin1(nome));
    if (massimo > 0)
        c->setMaxLength(massimo);
    return c;
}

// The label is created without text; its object name is the key by which Form_Load finds it and
// gives it a caption.
QLabel *etichetta(QWidget *genitore, const char *nome)
{
    auto *l = new QLabel(genitore);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

// The regional date mask ("##/##/####") as a Qt input mask, and today in the regional format.
QString mascheraQt()
{
    QString m =
        MainApi2::MascheraData.isEmpty() ? QStringLiteral("##-##-####") : MainApi2::MascheraData;
    // In a Qt mask "0" accepts an optional digit, while "#" would also accept a sign. "##/##/####"
    // becomes "00/00/0000;_", where the underscore marks the blank positions.
    m.replace(QLatin1Char('#'), QLatin1Char('0'));
    return m + QStringLiteral(";_");
}

QString oggi()
{
    QString formato =
        MainApi2::FormatoData.isEmpty() ? QStringLiteral("dd-mm-yyyy") : MainApi2::FormatoData;
    // Qt reads "mm" as minutes and "MM" as months. Lowering the text first makes "DD/MM/YYYY" and
    // "dd/mm/yyyy" both end as "dd/MM/yyyy".
    formato = formato.toLower().replace(QStringLiteral("mm"), QStringLiteral("MM"));
    return QDate::currentDate().toString(formato);
}

} // namespace

FrmAcqEsterno::FrmAcqEsterno() : ui::Form(ui::FormKind::MdiChild)
{
    // A box the program fills may hold a longer path than the user could type.
    TxtPercorso = casella(this, "TxtPercorso", 0);
    TxtPercorso->setReadOnly(true);
    TxtPercorso->setBackgroundRole(QPalette::Button);
    TxtPercorso->setAutoFillBackground(true);
    TxtTitolo = casella(this, "TxtTitolo", 30);
    TxtCartella = casella(this, "TxtCartella", 40);
    TxtCartella->setAlignment(Qt::AlignCenter);
    TxtSCartella = casella(this, "TxtSCartella", 40);
    TxtSCartella->setAlignment(Qt::AlignCenter);
    TxtTipoDocumento = casella(this, "TxtTipoDocumento", 10);
    TxtAutore = casella(this, "TxtAutore", 10);
    TxtCommento = new QPlainTextEdit(this);
    TxtCommento->setObjectName(QStringLiteral("TxtCommento"));
    TxtCommento->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(TxtCommento, &QPlainTextEdit::textChanged, this, [this] {
        // At most 512 characters, as the box allows.
        const QString t = TxtCommento->toPlainText();
        // Setting the shortened text fires textChanged once more; that second pass finds 512
        // characters and stops.
        if (t.size() > 512)
            TxtCommento->setPlainText(t.left(512));
    });
    MskDtDoc = casella(this, "MskDtDoc", 0);
    MskDtCreaz = casella(this, "MskDtCreaz", 0);
    LblDsUnita = etichetta(this, "LblDsUnita");
    LblDsLabel = etichetta(this, "LblDsLabel");
    LblDsTipoDrv = etichetta(this, "LblDsTipoDrv");
    for (QLabel *l : {LblDsUnita, LblDsLabel, LblDsTipoDrv})
        l->setFrameShape(QFrame::StyledPanel);
    ChkCompatta = new QCheckBox(QStringLiteral("Già Compattato"), this);
    ChkCompatta->setObjectName(QStringLiteral("ChkCompatta"));
    ChkCriptato = new QCheckBox(QStringLiteral("Già Crittografato"), this);
    ChkCriptato->setObjectName(QStringLiteral("ChkCriptato"));
    // The two boxes show what StatoFile found in the file, so the user cannot change them.
    for (QCheckBox *c : {ChkCompatta, ChkCriptato})
        c->setEnabled(false);
    CmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    CmdOk->setObjectName(QStringLiteral("CmdOk"));
    cmdIndietro = new QPushButton(QStringLiteral("Indietro"), this);
    cmdIndietro->setObjectName(QStringLiteral("cmdIndietro"));
    cmdAvanti = new QPushButton(QStringLiteral("Avanti"), this);
    cmdAvanti->setObjectName(QStringLiteral("cmdAvanti"));

    // Captions of the boxes.
    auto *griglia = new QGridLayout;
    int riga = 0;
    // Puts a caption in column 0 and its widget across the columns after it, then moves to the
    // next row. Rows that hold two captioned boxes are laid out by hand and must advance `riga`
    // themselves.
    auto aggiungi = [&](const char *nome, QWidget *w, int colonne = 3) {
        griglia->addWidget(etichetta(this, nome), riga, 0);
        griglia->addWidget(w, riga, 1, 1, colonne);
        ++riga;
    };
    aggiungi("LblPercorso", TxtPercorso);
    aggiungi("LblTitolo", TxtTitolo);
    aggiungi("LblCartella", TxtCartella);
    aggiungi("LblSCartella", TxtSCartella);
    griglia->addWidget(etichetta(this, "LblTipoDocumento"), riga, 0);
    griglia->addWidget(TxtTipoDocumento, riga, 1);
    griglia->addWidget(etichetta(this, "LblAutore"), riga, 2);
    griglia->addWidget(TxtAutore, riga, 3);
    ++riga;
    griglia->addWidget(etichetta(this, "LblDtDoc"), riga, 0);
    griglia->addWidget(MskDtDoc, riga, 1);
    griglia->addWidget(etichetta(this, "LblDtCreaz"), riga, 2);
    griglia->addWidget(MskDtCreaz, riga, 3);
    ++riga;
    aggiungi("LblCommento", TxtCommento);
    auto *unita = new QGridLayout;
    unita->addWidget(etichetta(this, "LblUnita"), 0, 0);
    unita->addWidget(LblDsUnita, 0, 1);
    unita->addWidget(etichetta(this, "LblLabel"), 0, 2);
    unita->addWidget(LblDsLabel, 0, 3);
    unita->addWidget(etichetta(this, "LblTipoDrv"), 0, 4);
    unita->addWidget(LblDsTipoDrv, 0, 5);
    unita->setColumnStretch(1, 2);
    unita->setColumnStretch(3, 1);
    unita->setColumnStretch(5, 1);
    auto *stato = new QHBoxLayout;
    stato->addWidget(ChkCompatta);
    stato->addWidget(ChkCriptato);
    stato->addStretch();
    auto *pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    pulsanti->addWidget(cmdIndietro);
    pulsanti->addWidget(cmdAvanti);
    pulsanti->addWidget(CmdOk);
    auto *colonna = new QVBoxLayout(this);
    colonna->addLayout(griglia);
    colonna->addLayout(unita);
    colonna->addLayout(stato);
    colonna->addLayout(pulsanti);
    setMinimumWidth(ui::toPixels(7800));
    resize(ui::toPixels(7800), ui::toPixels(5400));

    connect(CmdOk, &QPushButton::clicked, this, &FrmAcqEsterno::CmdOk_Click);
    connect(cmdAvanti, &QPushButton::clicked, this, &FrmAcqEsterno::CmdAvanti_Click);
    connect(cmdIndietro, &QPushButton::clicked, this, &FrmAcqEsterno::CmdIndietro_Click);
    // Every file the window takes is looked at by the compression library.
    connect(TxtPercorso, &QLineEdit::textChanged, this, [this] { StatoFile(); });
    // The filter is how the window learns that the title has lost the focus; without it the check
    // on quotes would not run.
    TxtTitolo->installEventFilter(this);
}

// Sets the captions and the starting state of a fresh window. A label name that finds no widget is
// skipped.
void FrmAcqEsterno::Form_Load()
{
    // The string table holds the window's own Italian captions and their English.
    setCaption(MainApi::Testo(165));
    ChkCompatta->setText(MainApi::Testo(315));
    ChkCriptato->setText(MainApi::Testo(316));
    cmdIndietro->setText(MainApi::Testo(833));
    cmdAvanti->setText(MainApi::Testo(834));
    const std::pair<const char *, int> testi[] = {
        {"LblPercorso", 470},      {"LblTitolo", 594}, {"LblCartella", 199}, {"LblSCartella", 569},
        {"LblTipoDocumento", 647}, {"LblAutore", 186}, {"LblDtDoc", 229},    {"LblDtCreaz", 225},
        {"LblCommento", 216},      {"LblUnita", 610},  {"LblLabel", 399},    {"LblTipoDrv", 592}};
    for (const auto &[nome, testo] : testi)
        if (auto *l = control<QLabel>(QString::fromLatin1(nome)))
            l->setText(MainApi::Testo(testo));
    for (QLineEdit *m : {MskDtDoc, MskDtCreaz}) {
        // The mask goes in before the date, so that today's date is laid out in its positions.
        m->setInputMask(mascheraQt());
        m->setText(oggi());
    }
    // Without a list, the list buttons have nothing to step through.
    cmdIndietro->setEnabled(false);
    cmdAvanti->setEnabled(false);
    // List positions count from 1, so 0 means that nothing is archived yet and the back button may
    // go as far as the first file.
    UltimoArchiviato = 0;
    if (MainDb::MostraListaDoc)
        ui::Forms::instance<FrmStory>()->MostraInAlto();
    // A load clears the explorer mode, so AcqDaExplorer has to run on a window already loaded; a
    // flag set earlier would be lost here.
    daExplorer = false;
}

void FrmAcqEsterno::Form_Activate()
{
    // Returning to the window switches the folder checks on again, so the next OK looks the folder
    // up afresh.
    SaltaControlli = false;
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void FrmAcqEsterno::Form_Deactivate()
{
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

void FrmAcqEsterno::Form_Unload(int &Cancel)
{
    // In explorer mode closing is cancelled and the window only hides, after the caller's window
    // has been enabled again. The menu and the list of documents are left alone because the form
    // stays loaded.
    if (daExplorer) {
        if (NomeForm)
            NomeForm->setEnabled(true);
        Cancel = 1;
        Hide();
        return;
    }
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
    if (MainDb::MostraListaDoc)
        if (FrmStory *storia = ui::Forms::loadedInstance<FrmStory>())
            storia->Unload();
}

bool FrmAcqEsterno::eventFilter(QObject *oggetto, QEvent *evento)
{
    // The check waits for the next turn of the event loop: moving the focus back while Qt is still
    // handing it on would interfere with that change. The event itself goes on to the base class.
    if (oggetto == TxtTitolo && evento->type() == QEvent::FocusOut)
        QTimer::singleShot(0, this, [this] { TxtTitolo_LostFocus(); });
    return ui::Form::eventFilter(oggetto, evento);
}

void FrmAcqEsterno::TxtTitolo_LostFocus()
{
    // The window may have been unloaded between the loss of focus and this delayed call.
    if (!isLoaded())
        return;
    if (!Generiche::ControllaVirgolette(TxtTitolo))
        TxtTitolo->setFocus();
}

// Gathers the boxes as they stand, with the dates as text. The path is a parameter because
// Acquisisci receives its own. Esaminato stays empty, so the checks examine the file themselves.
intake::DatiIntake FrmAcqEsterno::dati(const QString &percorso) const
{
    intake::DatiIntake d;
    d.Percorso = percorso;
    d.Titolo = TxtTitolo->text();
    d.Cartella = TxtCartella->text();
    d.SottoCartella = TxtSCartella->text();
    d.TipoDocumento = TxtTipoDocumento->text();
    d.Autore = TxtAutore->text();
    d.Commento = TxtCommento->toPlainText();
    d.DataDocumento = MskDtDoc->text();
    d.DataCreazione = MskDtCreaz->text();
    return d;
}

void FrmAcqEsterno::WriteMessLog(const QString &Stringa)
{
    // A temporary state carrying just the log keeps `stato_` untouched, since a message may come
    // between the check and the archiving.
    intake::StatoIntake s;
    s.Registro = LogNumber;
    intake::WriteMessLog(dati(TxtPercorso->text()), s, Stringa);
}

void FrmAcqEsterno::AzzeraTextBox()
{
    TxtCommento->clear();
    TxtTipoDocumento->clear();
    TxtTitolo->clear();
    LblDsUnita->clear();
    LblDsTipoDrv->clear();
    LblDsLabel->clear();
    // In explorer mode the folder and subfolder were set by the caller, so they survive the
    // clearing. Author and dates are not cleared in either mode and carry over to the next file.
    if (!daExplorer) {
        TxtCartella->clear();
        TxtSCartella->clear();
    }
}

// True opens the boxes for typing and false locks them. Read-only boxes still let their text be
// selected and copied, which disabled ones do not.
void FrmAcqEsterno::AbDisabilita(bool Azione)
{
    for (QLineEdit *c : {TxtCartella, TxtTipoDocumento, TxtTitolo})
        c->setReadOnly(!Azione);
    TxtCommento->setReadOnly(!Azione);
    TxtAutore->setEnabled(Azione);
    MskDtDoc->setEnabled(Azione);
}

void FrmAcqEsterno::mostraUnita(const intake::LuogoFile &luogo)
{
    LblDsUnita->setText(luogo.unita);
    LblDsLabel->setText(luogo.etichetta);
    LblDsTipoDrv->setText(luogo.descrizioneTipo);
}

void FrmAcqEsterno::ImpostaKey()
{
    // The file in the window is examined here, not taken from whatever was examined last.
    const QString file = TxtPercorso->text().trimmed();
    if (!file.isEmpty()) {
        luogo_ = intake::EsaminaFile(file);
        mostraUnita(luogo_);
    }
    // Proposals go only into empty boxes, so the callers clear the boxes first when new values are
    // wanted. With MantieniDati the folder and type are meant to stay and are not proposed. The
    // title is handled outside this test because passo clears it in both modes.
    if (!MainDb::MantieniDati) {
        if (MainDb::ProponiCartella && TxtCartella->text().trimmed().isEmpty())
            TxtCartella->setText(luogo_.cartella);
        if (MainDb::ProponiTipoDocumento && TxtTipoDocumento->text().trimmed().isEmpty())
            TxtTipoDocumento->setText(luogo_.estensione);
    }
    if (MainDb::ProponiTitolo && TxtTitolo->text().trimmed().isEmpty())
        TxtTitolo->setText(luogo_.nome);
}

void FrmAcqEsterno::StatoFile()
{
    // Both marks are cleared first, so an empty path, or a result other than 1, leaves them clear.
    ChkCriptato->setChecked(false);
    ChkCompatta->setChecked(false);
    const QString file = TxtPercorso->text().trimmed();
    if (file.isEmpty())
        return;
    if (Velmora32::IsEncoded(file) == 1)
        ChkCriptato->setChecked(true);
    if (Velmora32::IsZipped(file) == 1)
        ChkCompatta->setChecked(true);
}

// Takes a choice made elsewhere and puts it into the box that `argomento` names, in upper or lower
// case. "DEFAULT" becomes an empty box, which the checks read as the default folder or as no
// author.
void FrmAcqEsterno::Ritorno(QString Testo, const QString &argomento, std::int32_t)
{
    if (Testo.trimmed() == QLatin1String("DEFAULT"))
        Testo.clear();
    const QString tipo = argomento.toUpper();
    if (tipo == QLatin1String("CARTELLA")) {
        TxtCartella->setText(Testo);
    } else if (tipo == QLatin1String("AUTORE")) {
        TxtAutore->setText(Testo);
    } else if (tipo == QLatin1String("DOCUMENTO")) {
        TxtTipoDocumento->setText(Testo);
    } else if (tipo == QLatin1String("SOTTOCARTELLA")) {
        QString genere, cartella;
        std::int32_t sotto = 0;
        // A subfolder arrives as a key made of folder type, folder code and subfolder number. Both
        // descriptions are read before either box changes, so a bad key or a missing record leaves
        // the boxes as they were.
        if (!Generiche::DividiChiave(Testo, genere, cartella, sotto))
            return;
        try {
            const std::optional<MainDb::DatiCartella> nome =
                MainDb::Cartella(cartella.trimmed(), genere);
            if (!nome)
                return;
            const std::optional<MainDb::DatiSottoCartella> sottoCartella =
                MainDb::SottoCartella(sotto);
            if (!sottoCartella)
                return;
            TxtCartella->setText(nome->descrizione);
            TxtSCartella->setText(sottoCartella->descrizione);
        } catch (const std::exception &e) {
            Errori::Registra(lcAcquisizione(), e, QStringLiteral("reading the folder's names"));
        }
    }
}

void FrmAcqEsterno::AcqDaExplorer(QWidget *NomeForm_, const QString &Filename,
                                  const QString &Cartella, const QString &SCartella)
{
    NomeForm = NomeForm_;
    AzzeraTextBox();
    // Set after AzzeraTextBox, which would otherwise leave the previous folder and subfolder in
    // place.
    daExplorer = true;
    TxtPercorso->setText(Filename);
    // This may propose the file's own folder, so the caller's folder has to be written after it.
    ImpostaKey();
    // The folder comes from the caller, not from the file's own folder.
    TxtCartella->setText(Cartella.trimmed() == QLatin1String("DEFAULT") ? QString() : Cartella);
    TxtSCartella->setText(SCartella == QLatin1String("DEFAULT") ? QString() : SCartella);
    TxtCartella->setReadOnly(true);
    TxtSCartella->setReadOnly(true);
}

// Works on a copy of the boxes and leaves its findings in `stato_` for Acquisisci. Edits made to
// the boxes between the two calls would not match the codes found here.
bool FrmAcqEsterno::Controlla(bool DaOleDrop)
{
    intake::DatiIntake d = dati(TxtPercorso->text());
    stato_.SaltaControlli = SaltaControlli;
    stato_.Registro = LogNumber;
    const bool esito = intake::Controlla(d, stato_, DaOleDrop);
    // An author the user declined to create is dropped from the box too.
    if (d.Autore != TxtAutore->text())
        TxtAutore->setText(d.Autore);
    return esito;
}

// Expects a Controlla that has just returned true, because folder, author and type codes come from
// `stato_`. The result is passed back unchanged, and a positive one also adds the document to the
// list window.
std::int32_t FrmAcqEsterno::Acquisisci(const QString &Percorso, std::int32_t &NrProtocollo)
{
    intake::DatiIntake d = dati(Percorso);
    stato_.Registro = LogNumber;
    // A box ticked (1) allows nothing more; a greyed one does not count as clear.
    intake::ProtezioneAmmessa ammessa;
    // Compression is allowed when the file is not marked compressed, and encryption only when
    // neither mark is set. A file marked encrypted but not compressed may therefore be compressed
    // but not encrypted, and one marked compressed gets neither.
    ammessa.compressione = ChkCompatta->checkState() == Qt::Unchecked;
    ammessa.crittografia = ammessa.compressione && ChkCriptato->checkState() == Qt::Unchecked;
    const intake::EsitoAcquisizione esito = intake::Acquisisci(d, stato_, NrProtocollo, ammessa);
    if (esito > 0 && !daExplorer && MainDb::MostraListaDoc) {
        // An empty box appears in the list as "DEFAULT", the same word that Ritorno turns back
        // into an empty box.
        auto testo = [](const QLineEdit *c) {
            return c->text().trimmed().isEmpty() ? QStringLiteral("DEFAULT") : c->text();
        };
        FrmStory *storia = ui::Forms::instance<FrmStory>();
        storia->InsInTree(testo(TxtCartella), stato_.CodiceCartella, testo(TxtSCartella),
                          stato_.CodiceSottoCartella, testo(TxtTipoDocumento),
                          stato_.CodiceTipoDocumento, TxtTitolo->text(), esito);
        storia->update();
    }
    return esito;
}

// With a list of several files, a refused check leaves the file in the window to be corrected, and
// a success moves on to the next. With a single file the window is cleared or closed afterwards,
// and the explorer is told the outcome.
void FrmAcqEsterno::CmdOk_Click()
{
    try {
        if (ElencoFile.size() > 1) {
            if (!Controlla(false)) {
                // Lets the database engine release the read locks left by the lookups while the
                // user corrects the boxes.
                db::DBEngine::Idle(db::dbFreeLocks);
                return;
            }
            std::int32_t protocollo = 0;
            if (Acquisisci(TxtPercorso->text(), protocollo) != 0) {
                // Recorded before moving on, so that the back button cannot return to a file
                // already archived.
                UltimoArchiviato = IndiceFile;
                cmdAvanti->setVisible(true);
                CmdAvanti_Click();
            }
            return;
        }
        if (!Controlla(false))
            return;
        std::int32_t protocollo = 0;
        const std::int32_t esito = Acquisisci(TxtPercorso->text(), protocollo);
        if (esito != 0) {
            if (daExplorer) {
                intake::strade().RitornoExplorer(QStringLiteral("OK"), esito);
                // In explorer mode Form_Unload cancels the closing, so the boxes still exist when
                // the lines below clear them.
                Unload();
            }
            if (MainDb::MantieniDati) {
                TxtTitolo->clear();
                TxtCommento->clear();
            } else {
                AzzeraTextBox();
            }
        } else if (daExplorer) {
            // A failed archiving is also reported, with code 0. A refused check reports nothing,
            // because it has returned above and the window stays open for a correction.
            intake::strade().RitornoExplorer(QStringLiteral("ANNULLA"), 0);
            Unload();
        }
        // A window opened for a scan closes after either outcome.
        if (DaScansione)
            Unload();
    } catch (const std::exception &) {
        // A failure of the handler ends it; the intake services told the user already.
    }
}

void FrmAcqEsterno::passo()
{
    // IndiceFile counts from 1 and the list from 0, so position 1 reads entry 0. For a position
    // outside the list value() gives an empty path and does not fail.
    const QString file = ElencoFile.value(IndiceFile - 1);
    // The boxes are cleared before ImpostaKey, which would otherwise find the old title and
    // propose nothing. With MantieniDati the folder, type and author stay for the next file.
    if (MainDb::MantieniDati) {
        TxtTitolo->clear();
        TxtCommento->clear();
    } else {
        AzzeraTextBox();
    }
    TxtPercorso->setText(file);
    // Called explicitly because setting the same path again sends no textChanged, as happens at
    // either end of the list.
    StatoFile();
    ImpostaKey();
}

void FrmAcqEsterno::CmdAvanti_Click()
{
    if (ElencoFile.isEmpty())
        return;
    // Stops at the last file: with three files, 2 becomes 3 and 3 stays 3, and passo then loads
    // the third again.
    IndiceFile = std::min<int>(IndiceFile + 1, int(ElencoFile.size()));
    passo();
}

void FrmAcqEsterno::CmdIndietro_Click()
{
    if (ElencoFile.isEmpty())
        return;
    const int nuovo = IndiceFile - 1;
    // Goes back only to files after the last one archived. With UltimoArchiviato 2 and IndiceFile
    // 3, the candidate 2 is not greater than 2, so the position stays 3 and passo reloads that
    // file, discarding the title and comment typed for it.
    if (nuovo > UltimoArchiviato && nuovo >= 1)
        IndiceFile = nuovo;
    passo();
}
