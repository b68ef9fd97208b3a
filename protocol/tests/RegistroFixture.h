// The register window's tests: an archive from the templates with the register on for folder 7
// (scope 1), year 2001 and series A, documents written straight into its tables, and the window
// opened as the explorer opens it, on a list of selected keys.
#pragma once

#include "database/tests/ArchivioFixture.h"

#include "platform/db/Transaction.h"
#include "protocol/CaselleRegistro.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/FrmDatiAggiuntiviRighe.h"
#include "protocol/ModDatiAgg.h"

#include <QTreeWidget>

namespace registro_test
{

using namespace archivio_test;

class Registro : public Archivio
{
protected:
    void SetUp() override
    {
        Archivio::SetUp();
        apri();
        ModDatiAgg::ProtocolloAttivo = true;
        ModDatiAgg::TipoNumerazione = 1;
        ModDatiAgg::AnnoProtocollo = 2001;
        ModDatiAgg::SerieProtocollo = QStringLiteral("A");
    }

    static void esegui(const QString &sql, const QVariantList &p = {})
    {
        MainDb::DbArchivio.Execute(sql, p, db::dbFailOnError);
    }
    // A document of folder `cartella` (kind F).
    static void documento(int codice, const QString &titolo, const QString &cartella = "7",
                          int sotto = 0)
    {
        esegui("INSERT INTO Tdocumenti (coddocumento, cdprop, tipoprop, sottocartella, titolo, "
               "dtdocumento) VALUES (?, ?, 'F', ?, ?, '20240305')",
               {codice, cartella, sotto, titolo});
    }
    static void protocollo(int codice, int numero, int anno = 2001, const QString &serie = "A")
    {
        esegui("INSERT INTO Protocolli (Protocollo, Anno, Coddocumento, Serie) VALUES (?, ?, ?, "
               "?)",
               {numero, anno, codice, serie});
    }
    static void contatore(int ultimo, const QString &cartella = "7", int anno = 2001,
                          const QString &serie = "A", const QString &tipo = "F")
    {
        esegui("INSERT INTO Progressivi (Protocollo, Anno, TipoCartella, Cartella, SottoCartella, "
               "Serie) VALUES (?, ?, ?, ?, 0, ?)",
               {ultimo, anno, tipo, cartella, serie});
    }
    static QVariant ultimo(const QString &cartella = "7", const QString &serie = "A")
    {
        return valore(MainDb::DbArchivio,
                      "SELECT Protocollo FROM Progressivi WHERE Cartella = ? AND Serie = ?",
                      {cartella, serie});
    }
    static QVariant numeroDi(int codice)
    {
        return valore(MainDb::DbArchivio,
                      "SELECT Protocollo FROM Protocolli WHERE Coddocumento = ?", {codice});
    }

    // Opens the register window as the explorer does, on the keys given (all selected) of
    // folder 7 (handed over padded, as the explorer's node gives it).
    FrmDatiAggiuntivi *apriRegistro(const QStringList &chiavi, const QString &cartella = " 7 ")
    {
        QTreeWidget elenco;
        for (const QString &k : chiavi) {
            auto *voce = new QTreeWidgetItem(&elenco);
            voce->setData(0, Qt::UserRole, k);
            voce->setSelected(true);
        }
        ModDatiAgg::ApriDatiAggiuntivi(&elenco, QStringLiteral("F"), cartella, 0);
        return ui::Forms::loadedInstance<FrmDatiAggiuntivi>();
    }

    // A list's rows: key, title, protocol column and picture.
    static QStringList righe(const QTreeWidget *lista)
    {
        QStringList r;
        for (int i = 0; i < lista->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *v = lista->topLevelItem(i);
            r << QStringLiteral("%1|%2|%3|%4")
                     .arg(v->data(0, Qt::UserRole).toString(), v->text(0), v->text(1))
                     .arg(v->data(0, registro::RuoloImmagine).toInt());
        }
        return r;
    }
    static QStringList chiavi(const QTreeWidget *lista)
    {
        QStringList r;
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            r << lista->topLevelItem(i)->data(0, Qt::UserRole).toString();
        return r;
    }
    // Tab 0: the row `i` clicked.
    static void mostra(FrmDatiAggiuntivi *f, int i)
    {
        f->ListView1->setCurrentItem(f->ListView1->topLevelItem(i));
        f->VediDocumento();
    }
};

} // namespace registro_test
