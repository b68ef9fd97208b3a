// ElencoCatalogo: what the four catalogue list windows share. Each window names its table, its
// columns, its search kinds and its answer; this class runs the query (the filter bound as
// parameters), pages, searches, sorts by a header click, answers a picker's caller, and holds
// the grid's current row in step with the query's current record.
#pragma once

#include "common/FinestraElenco.h"
#include "platform/db/RecordsetModel.h"

#include <QList>
#include <QStringList>

class QPushButton;
class QFrame;

class ElencoCatalogo : public FinestraElenco
{
    Q_OBJECT
public:
    struct Colonna {
        int Testo;     // caption from the string table
        int Larghezza; // twips
        QString Campo; // bound field
    };
    struct Ricerca {
        int Testo;     // the kind's name in FrmOpzRicerca
        QString Campo; // the field searched
        bool Numerica; // "at least this number" instead of "begins with"
    };
    struct Modello {
        int Caption;
        QString Query; // "Select <fields> From <table> "
        QList<Colonna> Colonne;
        QList<Ricerca> Ricerche;
        QStringList OrdinaPerColonna; // header i sorts by entry i; past the end: the last entry
                                      // (an empty entry leaves the order as it is)
        QString CampoRisposta;
        QString ParolaRisposta;
        bool Gestione; // CmdAggiungi, CmdVaria, CmdCancella
        bool OkConDoppioClic;
        bool OkPredefinito;
        bool PaginazioneInFondo; // the paging group after the other buttons
        int Larghezza, Altezza;  // twips
    };

    explicit ElencoCatalogo(const Modello &modello);

    QPushButton *CmdPrimo = nullptr;
    QPushButton *CmdIndietro = nullptr;
    QPushButton *CmdTrova = nullptr;
    QPushButton *CmdAvanti = nullptr;
    QPushButton *CmdUltimo = nullptr;
    QPushButton *CmdAggiungi = nullptr;
    QPushButton *CmdVaria = nullptr;
    QPushButton *CmdCancella = nullptr;
    QPushButton *CmdAnnulla = nullptr;
    QPushButton *CmdOk = nullptr;

    void AttivaForm() override;
    // "A" next, "I" previous, "P" first, "U" last; never past either end.
    void MuoviRecord(const QString &Direzione);
    void Trova();
    // The value of a field of the current row; invalid when there is none.
    QVariant Campo(const QString &nome) const;
    // The grid's row of the current record, -1 when none.
    int RigaCorrente() const;

    void CmdOk_Click();
    void CmdAnnulla_Click();
    void DbNominativi_HeadClick(int ColIndex);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Unload(int &Cancel) override;
    // The order caption's text id for the current Ordinamento.
    virtual int TestoOrdinamento() const;
    // The answer's extra code (FrmDevice); invalid for two arguments.
    virtual QVariant CodiceRisposta() const { return {}; }
    // Adding "A" and changing "V", deleting: the windows that manage their table.
    virtual void GestisciRecord(const QString &) {}
    virtual void CmdCancella_Click() {}
    // Runs the query again and makes current the row `riga` (clamped), or the row whose
    // `campi` hold `chiave` when given.
    void Rileggi(int riga);
    void RileggiSu(const QStringList &campi, const QVariantList &chiave);
    // The tail of adding ("A") and changing: shows the edit dialog when `pronto` (Azione
    // prepared it), unloads it, and reads the list again, from its first row after an add, on
    // the row whose `campi` hold `chiave` after a change.
    void ModificaConDialogo(ui::Form *dialogo, bool pronto, const QString &Fase,
                            const QStringList &campi, const QVariantList &chiave);
    // A check that refuses a delete: when `Sql` gives a row, text `Testo` says why. `Lavoro`:
    // the query reads the archive through the work database's links. `Indietro`: after the
    // refusal the previous row becomes current, as after a No.
    struct Verifica {
        QString Sql;
        QVariantList Parametri;
        int Testo;
        bool Lavoro = false;
        bool Indietro = false;
    };
    // Deletes the current row: refused by the first check that finds a row, then asked (text
    // 675 with `icona`); the checks run again inside the delete's own transaction, so nothing
    // can be filed under the row in between. A delete that finds no row (gone, or removed by
    // another program) says so (`testoFallito`, then 503) and leaves the list as it was; other
    // failures show `testoFallito` and the engine's text. `catalogo`: tell the trees.
    void CancellaRiga(const QList<Verifica> &verifiche, int icona, const QString &sqlCancella,
                      const QVariantList &chiave, int testoFallito, bool catalogo = false);
    // A button of the bottom row, made for a subclass (placed before CmdAnnulla).
    QPushButton *aggiungiPulsante(const char *nome);

    db::RecordsetModel *Dbnomi = nullptr;

private:
    void mostraCorrente();
    const Modello m_;
    QFrame *riga_ = nullptr;
};
