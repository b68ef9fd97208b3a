// Documents History after a day of viewing: an outside file viewed by a double click and another
// viewed from the bookmark list are listed, most recent first; a scanned image viewed by a double
// click is not, until it is opened for editing (Open/Modify).
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmHistory.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmTBookM.h"
#include "imaging/LEAD.h"

#include <QListWidget>
#include <QTableView>

using namespace viaggi;

namespace
{

class Storia : public ViaggioExplorer
{
protected:
    // The titles Documents History lists, in its order.
    QStringList storia()
    {
        QStringList titoli;
        modale<FrmHistory>("FrmHistory", [&](FrmHistory &h) {
            for (int i = 0; i < h.LstHistory->count(); ++i)
                titoli << h.LstHistory->item(i)->text().trimmed();
            h.CmdEsci->click();
        });
        menu("MnuHistory");
        script().verify();
        return titoli;
    }
};

} // namespace

TEST_P(Storia, TheHistoryListsTheOutsideFilesViewedAndTheDocumentsOpenedForEditing)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
    ASSERT_EQ(file.size(), 7);
    const QString pdf = file.at(0), appunti = file.at(1), schema = file.at(6);
    avvia();
    ASSERT_NE(explorer(), nullptr);
    // The large archive's history may hold documents of its own: only this journey's titles
    // are looked at.
    const auto nostri = [](const QStringList &titoli) {
        QStringList t;
        for (const QString &s : titoli)
            if (s == QLatin1String("contratto") || s == QLatin1String("appunti") ||
                s == QLatin1String("schema"))
                t << s;
        return t;
    };
    nuovaCartella(QStringLiteral("Ufficio"));
    archivia(QStringLiteral("Ufficio"), {pdf, appunti, schema}, QStringLiteral("Disco locale"));
    dettagli();
    ASSERT_EQ(explorer_->ListView1->topLevelItemCount(), 3);

    // --- The PDF viewed by a double click.
    int visori = Generiche::NumVisoriDocumento;
    doppioClicDocumento(QStringLiteral("contratto"));
    EXPECT_TRUE(aspetta([&] { return Generiche::NumVisoriDocumento > visori; }));

    // --- A bookmark on the notes, then the notes viewed from the bookmark list.
    clicDocumento(QStringLiteral("appunti"));
    modale<FrmTBookM>("FrmTBookM", [](FrmTBookM &b) {
        b.TxtBookMark->setText(QStringLiteral("Da leggere"));
        b.CmdOk->click();
    });
    pulsante(7);
    script().verify();
    visori = Generiche::NumVisoriDocumento;
    modale<FrmBookMark>("FrmBookMark", [](FrmBookMark &b) {
        QAbstractItemModel *m = b.DbGridBook->model();
        for (int r = 0; r < m->rowCount(); ++r)
            for (int c = 0; c < m->columnCount(); ++c)
                if (m->index(r, c).data().toString().trimmed() == QLatin1String("Da leggere"))
                    b.DbGridBook->setCurrentIndex(m->index(r, c));
        ASSERT_EQ(m->index(b.DbGridBook->currentIndex().row(), 0).isValid(), true);
        b.CmdVisualizza->click();
    });
    menu("MnuSegnalibro");
    script().verify();
    EXPECT_TRUE(aspetta([&] { return Generiche::NumVisoriDocumento > visori; }));
    EXPECT_EQ(QFileInfo(fileNelVisore()).canonicalFilePath(),
              QFileInfo(appunti).canonicalFilePath());

    // --- The scanned image viewed by a double click: the viewer shows it, the history does not
    // list it.
    visori = Generiche::NumVisoriDocumento;
    doppioClicDocumento(QStringLiteral("schema"));
    EXPECT_TRUE(aspetta([&] { return Generiche::NumVisoriDocumento > visori; }));
    EXPECT_EQ(nostri(storia()),
              (QStringList{QStringLiteral("appunti"), QStringLiteral("contratto")}));

    // --- The scanned image opened for editing from its pop-up: now it is listed first.
    clicDocumento(QStringLiteral("schema"));
    scegli("MnuVisualizzaD");
    QTreeWidget *l = explorer_->ListView1;
    clic(l->viewport(), punto(l, documento(QStringLiteral("schema"))), Qt::RightButton,
         QStringLiteral("pop-up of schema"));
    scelto("MnuVisualizzaD");
    EXPECT_NE(LEAD::FinestraAttiva(), nullptr) << "no image window opened";
    EXPECT_EQ(nostri(storia()), (QStringList{QStringLiteral("schema"), QStringLiteral("appunti"),
                                             QStringLiteral("contratto")}));
}

INSTANTIATE_TEST_SUITE_P(Lingue, Storia, lingueEMotori(), nomeLingua);
