// DialogoCatalogo: what the catalogue edit dialogs (folder, author, document type) share. The
// dialog holds no lock while it is open: Azione reads the row, the user edits, and InsVaria
// changes it in one short transaction that first checks the row is still as it was read. When
// another program changed the row meanwhile, the dialog says so, stores nothing and shows the
// row as it is now; when another program removed it, the dialog says so and closes.
#pragma once

#include "catalogue/Catalogo.h"
#include "platform/ui/Forms.h"

#include <QStringList>
#include <QVariantList>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;

class DialogoCatalogo : public ui::Form
{
    Q_OBJECT
public:
    struct Modello {
        QString Tabella;
        QStringList Chiave; // key columns
        QStringList Campi;  // the columns the boxes edit
        QString Contatore;  // counter letter of a new code
        int IconaContatore; // icon of text 492
        int TestoSparito;   // the row is gone when the dialog opens
        int IconaSparito;
        int TestoDuplicato;   // 3022
        QString SqlDocumenti; // documents that bear the row (the key bound), for re-indexing
        bool Testo509;        // a refused re-indexing adds text 509
    };

    QLabel *LblCodice = nullptr;
    QLabel *LblDescrizione = nullptr;
    QLineEdit *TxtCodice = nullptr;
    QPushButton *CmdOk = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QPushButton *CmdEsci = nullptr;

    // Prepares the dialog: "A" adds, "V" changes the row of `Chiave` (read now; gone: its
    // message, the dialog closes, false). True when the dialog is ready to be shown.
    bool Azione(const QString &Fase, const QVariantList &Chiave);
    // Fills the boxes with the row as read ("V") or empties them ("A").
    virtual void Imposta();
    // Validates and saves in one transaction; true when committed.
    bool InsVaria();

    void CmdAnnulla_Click()
    {
        Imposta();
        cursoreNellaPrimaCasella();
    }
    void CmdEsci_Click() { Unload(); }
    virtual void CmdOk_Click() = 0;

protected:
    explicit DialogoCatalogo(const Modello &modello);
    // Lays the boxes out in a column above the three buttons, the keyboard's order the same.
    void disponi(const QList<QWidget *> &righe);
    // The values of Campi in the boxes, and the boxes filled from values (empty: cleared).
    virtual QVariantList valoriBox() const = 0;
    virtual void mostraValori(const QVariantList &valori) = 0;
    // A blank required box: its message, false.
    virtual bool valida() const = 0;
    // The key of a new row, given the counter's code (0 when none was asked).
    virtual QVariantList chiaveNuova(std::int32_t codice) const = 0;
    // Whether a new row takes a code from the counter.
    virtual bool codiceDalContatore() const { return true; }
    // The index of the name that re-indexes the documents in Campi.
    virtual int campoNome() const { return 0; }
    void Form_Load() override;

    QString Fase;
    QVariantList chiave_;
    QVariantList letti_; // the row as read

    // The cursor into the first box the user writes (where it is when the dialog opens).
    void cursoreNellaPrimaCasella();

private:
    bool leggi();
    const Modello m_;
    QLineEdit *primaCasella_ = nullptr;
};
