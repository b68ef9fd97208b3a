/*
 * Lets the user add or edit one row of a catalogue table, driven by a Modello that names the
 * table, its key columns and the columns in the boxes. A derived dialog hands its boxes to
 * disponi; Azione then sets Fase, chiave_ and letti_, on which Imposta and InsVaria rely. InsVaria
 * builds its SQL from the Modello and runs it through Catalogo::InTransazione, whose steps only
 * note why they refused, so that the message comes after the transaction has ended. Values travel
 * as lists in the order of Campi, which valoriBox and mostraValori must keep.
 */
#include "catalogue/DialogoCatalogo.h"

#include "catalogue/Registro.h"
#include "common/Errori.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "common/TastiDialogo.h"
#include "database/MainDb.h"
#include "database/Riprova.h"
#include "platform/db/Servers.h"
#include "platform/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

DialogoCatalogo::DialogoCatalogo(const Modello &modello)
    : ui::Form(ui::FormKind::Dialog), m_(modello)
{
    // Auto-default is off so that Enter does not press whichever button holds the focus; CmdOk and
    // CmdEsci are handed to TastiDialogo instead.
    auto pulsante = [this](const char *nome) {
        auto *b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setAutoDefault(false);
        return b;
    };
    LblCodice = new QLabel(this);
    LblCodice->setObjectName(QStringLiteral("LblCodice"));
    LblDescrizione = new QLabel(this);
    LblDescrizione->setObjectName(QStringLiteral("LblDescrizione"));
    TxtCodice = new QLineEdit(this);
    TxtCodice->setObjectName(QStringLiteral("TxtCodice"));
    TxtCodice->setMaxLength(16);
    CmdOk = pulsante("CmdOk");
    CmdAnnulla = pulsante("CmdAnnulla");
    CmdEsci = pulsante("CmdEsci");
    connect(CmdOk, &QPushButton::clicked, this, [this] { CmdOk_Click(); });
    connect(CmdAnnulla, &QPushButton::clicked, this, &DialogoCatalogo::CmdAnnulla_Click);
    connect(CmdEsci, &QPushButton::clicked, this, &DialogoCatalogo::CmdEsci_Click);
    new TastiDialogo(this, CmdOk, CmdEsci);
}

// Call it once, after the locked boxes have been made read-only: it gives the dialog its layout
// and tests isReadOnly on the spot. A row may be a container; the widgets inside it join the
// keyboard chain, but only a line edit passed directly can become primaCasella_.
void DialogoCatalogo::disponi(const QList<QWidget *> &righe)
{
    auto *colonna = new QVBoxLayout(this);
    for (QWidget *w : righe)
        colonna->addWidget(w);
    colonna->addStretch();
    auto *riga = new QHBoxLayout;
    riga->addStretch();
    riga->addWidget(CmdOk);
    riga->addWidget(CmdAnnulla);
    riga->addWidget(CmdEsci);
    colonna->addLayout(riga);
    // The keyboard walks the boxes in their order, then the buttons. A box the user cannot write
    // (a locked code) is reached by the mouse alone, and the cursor starts in the first box the
    // user types into: what is typed as the dialog opens goes there.
    QList<QWidget *> catena;
    // The policy is changed before it is tested: ClickFocus (2) lacks the TabFocus bit (1), so a
    // locked box stays out of the chain.
    auto aggiungi = [&catena](QWidget *w) {
        if (auto *casella = qobject_cast<QLineEdit *>(w); casella && casella->isReadOnly())
            casella->setFocusPolicy(Qt::ClickFocus);
        if (w->focusPolicy() & Qt::TabFocus)
            catena << w;
    };
    for (QWidget *w : righe) {
        aggiungi(w);
        for (QWidget *figlio : w->findChildren<QWidget *>())
            aggiungi(figlio);
        auto *casella = qobject_cast<QLineEdit *>(w);
        if (!primaCasella_ && casella && !casella->isReadOnly())
            primaCasella_ = casella;
    }
    catena << CmdOk << CmdAnnulla << CmdEsci;
    // Each call puts the second widget right after the first, so the pairs run from the front:
    // boxes a and b give (a, b), (b, CmdOk), and then the buttons.
    for (qsizetype i = 1; i < catena.size(); ++i)
        setTabOrder(catena.at(i - 1), catena.at(i));
}

void DialogoCatalogo::cursoreNellaPrimaCasella()
{
    if (primaCasella_)
        primaCasella_->setFocus();
}

void DialogoCatalogo::Form_Load()
{
    CmdOk->setText(QStringLiteral("&OK"));
    CmdAnnulla->setText(MainApi::Testo(25));
    CmdEsci->setText(MainApi::Testo(44));
}

namespace
{

// Writes one comparison for each column: {a, b} with " = ?" gives "a = ? AND b = ?". The values
// bound to it must follow the order of the list.
QString uguali(const QStringList &campi, const QString &confronto)
{
    QStringList parti;
    for (const QString &c : campi)
        parti << c + confronto;
    return parti.join(QStringLiteral(" AND "));
}

} // namespace

bool DialogoCatalogo::leggi()
{
    const QString sql = QStringLiteral("SELECT ") + m_.Campi.join(QStringLiteral(", ")) +
                        QStringLiteral(" FROM ") + m_.Tabella + QStringLiteral(" WHERE ") +
                        uguali(m_.Chiave, QStringLiteral(" = ?"));
    db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, chiave_, db::dbOpenSnapshot);
    if (rs.EOF_())
        return false;
    // The old values go only once a row is found, so a vanished row leaves letti_ as it was.
    letti_.clear();
    for (int i = 0; i < m_.Campi.size(); ++i)
        letti_ << rs.value(i);
    return true;
}

bool DialogoCatalogo::Azione(const QString &Fase_, const QVariantList &Chiave)
{
    Fase = Fase_;
    chiave_ = Chiave;
    letti_.clear();
    if (Fase == QLatin1String("V")) {
        // Only a lock that is to be retried goes round again; a missing row or another error shows
        // its message and falls through to Unload and false.
        for (;;) {
            try {
                if (leggi())
                    break;
                ui::MsgBox(MainApi::Testo(m_.TestoSparito), m_.IconaSparito, ui::ProductName);
            } catch (const std::exception &e) {
                const db::ErrorInfo errore = db::errorInfo(e);
                if (Generiche::RiprovaSeBloccato(errore.number))
                    continue;
                Errori::Mostra(errore.description, errore.number, ui::vbInformation,
                               ui::ProductName);
            }
            Unload();
            return false;
        }
    }
    Imposta();
    cursoreNellaPrimaCasella();
    return true;
}

void DialogoCatalogo::Imposta()
{
    mostraValori(Fase == QLatin1String("V") ? letti_ : QVariantList());
}

bool DialogoCatalogo::InsVaria()
{
    if (!valida())
        return false;
    const QVariantList nuovi = valoriBox();
    enum { Nessuno, Contatore, Muto, Cambiata, Sparita, Dizionario } rifiuto = Nessuno;
    QVariantList chiave;
    db::ErrorInfo errore;
    const Catalogo::Esito esito = Catalogo::InTransazione(
        [&] {
            if (Fase == QLatin1String("V")) {
                // Only a row still as it was read is changed.
                QVariantList parametri = nuovi;
                // The values follow the question marks: new values, key, old values. With key k
                // and fields a and b that makes 2 + 1 + 2 = 5, for SET a = ?, b = ? WHERE k = ?
                // and the two checks on a and b. IS matches NULL with NULL, which = would not, and
                // COLLATE BINARY makes a change of case alone count as a change.
                parametri << chiave_ << letti_;
                const QString sql =
                    QStringLiteral("UPDATE ") + m_.Tabella + QStringLiteral(" SET ") +
                    uguali(m_.Campi, QStringLiteral(" = ?"))
                        .replace(QStringLiteral(" AND "), QStringLiteral(", ")) +
                    QStringLiteral(" WHERE ") + uguali(m_.Chiave, QStringLiteral(" = ?")) +
                    QStringLiteral(" AND ") +
                    uguali(m_.Campi, QStringLiteral(" IS ? COLLATE BINARY"));
                if (Catalogo::Esegui(sql, parametri) == 0) {
                    // Looking for the key alone tells a row that was altered from one that was
                    // removed.
                    rifiuto = Catalogo::Esiste(QStringLiteral("SELECT 1 FROM ") + m_.Tabella +
                                                   QStringLiteral(" WHERE ") +
                                                   uguali(m_.Chiave, QStringLiteral(" = ?")),
                                               chiave_)
                                  ? Cambiata
                                  : Sparita;
                    return false;
                }
                // The documents' keywords follow the new name only where the archive indexes
                // catalogue names.
                const int n = campoNome();
                if (Generiche::IndicizzaChiavi &&
                    !MainDb::ReindicizzaDescrizione(letti_.value(n).toString(),
                                                    nuovi.value(n).toString(), m_.SqlDocumenti,
                                                    chiave_)) {
                    rifiuto = Dizionario;
                    // Refusing here also rolls back the UPDATE above, so the new name is not
                    // stored without its keywords.
                    return false;
                }
                return true;
            }
            std::int32_t codice = 0;
            if (codiceDalContatore()) {
                db::ErrorInfo perche;
                codice = MainDb::ProssimoProgressivo(m_.Contatore, &perche);
                if (codice == 0) {
                    // A server gone has been told by the counter already, and says the entry
                    // was not saved: one stop, one message.
                    rifiuto = perche.number == db::err::ServerUnreachable ? Muto : Contatore;
                    return false;
                }
            }
            chiave = chiaveNuova(codice);
            // Key columns come first, as in chiave + nuovi below.
            QStringList colonne = m_.Chiave + m_.Campi;
            QStringList segni;
            for (qsizetype i = 0; i < colonne.size(); ++i)
                segni << QStringLiteral("?");
            Catalogo::Esegui(QStringLiteral("INSERT INTO ") + m_.Tabella + QStringLiteral(" (") +
                                 colonne.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                 segni.join(QStringLiteral(", ")) + QLatin1Char(')'),
                             chiave + nuovi);
            return true;
        },
        &errore);

    switch (rifiuto) {
    case Contatore:
        ui::MsgBox(MainApi::Testo(492), m_.IconaContatore, ui::ProductName);
        return false;
    case Muto:
        return false;
    case Dizionario:
        if (m_.Testo509)
            ui::MsgBox(MainApi::Testo(509), ui::vbInformation, ui::ProductName);
        return false;
    case Cambiata:
        // Another program changed the row: say so and show it as it is now.
        ui::MsgBox(MainApi::Testo(501), ui::vbInformation, ui::ProductName);
        // The user has already been told of the change, so a failure to read the row again is only
        // logged.
        try {
            if (leggi())
                Imposta();
        } catch (const std::exception &e) {
            Errori::Registra(lcCatalogo(), e,
                             QStringLiteral("reading the row another program changed"));
        }
        return false;
    case Sparita:
        ui::MsgBox(MainApi::Testo(502), ui::vbInformation, ui::ProductName);
        Unload();
        return false;
    case Nessuno:
        break;
    }
    if (esito == Catalogo::Esito::Errore) {
        ui::MsgBox(errore.number == db::err::DuplicateKey
                       ? MainApi::Testo(m_.TestoDuplicato)
                       : errore.description + QLatin1Char(' ') + QString::number(errore.number),
                   ui::vbOKOnly, ui::ProductName);
        return false;
    }
    if (esito != Catalogo::Esito::Fatto)
        return false;
    // The saved values become the ones to compare with; otherwise a second save from the same
    // dialog would look like another program's change. After an insertion, Imposta readies the
    // boxes for the next entry.
    if (Fase == QLatin1String("V"))
        letti_ = nuovi;
    else
        Imposta();
    return true;
}
