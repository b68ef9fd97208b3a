// Archiving: the protocol register switched on in the settings form, a folder made in the
// explorer's tree, a folder of mixed files archived by the explorer's batch with protocol
// numbers; the view modes and find; linking and deleting in the explorer.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "explorer/FrmCerca.h"
#include "explorer/FrmExplorer.h"
#include "protocol/FrmNumerazione.h"
#include "shell/FrmImpostazioni.h"

#include <QCheckBox>
#include <QDrag>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

using namespace viaggi;

namespace
{

class Archiviazione : public ViaggioExplorer
{
};

} // namespace

TEST_P(Archiviazione, ABatchWithProtocolNumbersThenViewsFindAndTheOperations)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("da archiviare")));
    ASSERT_EQ(file.size(), 7);
    avvia();
    ASSERT_NE(main_, nullptr);
    ASSERT_NE(explorer(), nullptr);

    // --- The protocol register, on for the whole archive with automatic numbering.
    registroAcceso([this] { pulsante(10); });
    // What the archive held before: the counts below are of the journey's own documents.
    const int documentiPrima = campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt();
    const QVariantList ultimo{
        campo(QStringLiteral("SELECT COALESCE(MAX(coddocumento), 0) FROM Tdocumenti")).toInt()};

    // --- Two folders from the tree's pop-up.
    nuovaCartella(QStringLiteral("Contratti"));
    nuovaCartella(QStringLiteral("Archivio storico"));

    // --- The batch: the explorer's archive button on the folder, its confirmation, the file
    // dialog with the seven files, the starting protocol number.
    clicNodo(QStringLiteral("Contratti"));
    script().answerMsgBox(ui::vbOK).answerOpen(file);
    int proposto = 0;
    modale<FrmNumerazione>("FrmNumerazione", [&](FrmNumerazione &n) {
        proposto = n.MskNrProtocollo->text().toInt();
        n.CmdConferma->click();
    });
    // The files' owner is a new author, which the program offers to make; their unit is new.
    domandePrimoArchivio(file.first(), QStringLiteral("Disco locale"));
    premi("NUOVO");
    script().verify();
    EXPECT_EQ(proposto, 1);
    const QStringList attesi = {QStringLiteral("appunti"),   QStringLiteral("contratto"),
                                QStringLiteral("foto"),      QStringLiteral("offerta"),
                                QStringLiteral("relazione"), QStringLiteral("scansione"),
                                QStringLiteral("schema")};
    EXPECT_EQ(titoli(), attesi);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")).toInt(), documentiPrima + 7);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM Protocolli WHERE Anno = 2024")).toInt(),
              7);
    EXPECT_EQ(campo(QStringLiteral("SELECT MIN(Protocollo) || '-' || MAX(Protocollo) || '/' || "
                                   "MIN(Anno) || '-' || MAX(Anno) FROM Protocolli WHERE "
                                   "Coddocumento > ?"),
                    ultimo)
                  .toString(),
              QStringLiteral("1-7/2024-2024"));
    // The numbers follow the files' order in the dialog: the TIFF is the fifth.
    EXPECT_EQ(
        campo(QStringLiteral("SELECT p.Protocollo FROM Protocolli p INNER JOIN Tdocumenti d ON "
                             "d.coddocumento = p.Coddocumento WHERE d.titolo = 'scansione'"))
            .toInt(),
        5);

    // --- The view modes from the explorer's tool bar, and the thumbnails.
    const struct {
        const char *chiave;
        int modo;
    } viste[] = {{"SMICON", VistaIconePiccole},
                 {"LIST", VistaElenco},
                 {"LGICON", VistaIconeGrandi},
                 {"THUMB", VistaMiniature},
                 {"DETAIL", VistaDettagli}};
    for (const auto &v : viste) {
        premi(v.chiave);
        EXPECT_EQ(explorer_->ModoCorrente(), v.modo) << v.chiave;
        if (v.modo == VistaMiniature) {
            EXPECT_TRUE(explorer_->ThumbOn);
            EXPECT_TRUE(explorer_->PctLd->isVisible());
        }
    }
    EXPECT_FALSE(explorer_->ThumbOn);
    EXPECT_TRUE(explorer_->ListView1->isVisible());

    // --- Find: the find button asks for a text; the first title holding it is marked selected,
    // find next marks the next one. The selection made before stays as it was, and so does the
    // current document.
    auto selezionati = [&] {
        QStringList t;
        for (QTreeWidgetItem *v : explorer_->ListView1->selectedItems())
            t << v->text(0);
        t.sort();
        return t;
    };
    clicDocumento(QStringLiteral("foto"));
    ASSERT_EQ(selezionati(), QStringList{QStringLiteral("foto")});
    const std::int32_t foto = Generiche::CodDocumentoCorrente;
    ASSERT_NE(foto, 0);
    modale<FrmCerca>("FrmCerca", [](FrmCerca &c) {
        c.TxtCerca->setText(QStringLiteral("on"));
        c.CmdTrovaSuccessivo->click();
    });
    premi("FIND");
    script().verify();
    QStringList dopo = selezionati();
    ASSERT_EQ(dopo.size(), 2) << dopo.join(u',').toStdString();
    dopo.removeOne(QStringLiteral("foto"));
    const QString primo = dopo.value(0);
    EXPECT_TRUE(primo.contains(QStringLiteral("on"))) << primo.toStdString();
    premi("FindSucc");
    dopo = selezionati();
    ASSERT_EQ(dopo.size(), 3) << dopo.join(u',').toStdString();
    dopo.removeOne(QStringLiteral("foto"));
    dopo.removeOne(primo);
    EXPECT_TRUE(dopo.value(0).contains(QStringLiteral("on"))) << dopo.value(0).toStdString();
    EXPECT_EQ(Generiche::CodDocumentoCorrente, foto);

    // --- Linking: "relazione" dragged onto the other folder: it stays in its folder and shows
    // in both. (The offscreen platform ends a drag at once, so the explorer cannot see that the
    // drop comes from its own list: it links, as for a drop from another window. Moving and
    // copying, which the pop-up of a right-button drag from its own list offers, need a real
    // drag; they stay with the explorer's own tests.)
    const QVariant codRelazione =
        campo(QStringLiteral("SELECT coddocumento FROM Tdocumenti WHERE titolo = 'relazione'"));
    clicDocumento(QStringLiteral("relazione"));
    trascina(QStringLiteral("relazione"), QStringLiteral("Archivio storico"));
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM TLink WHERE cdpadre = ?"), {codRelazione})
                  .toInt(),
              1);
    clicNodo(QStringLiteral("Archivio storico"));
    // The linked copy's title is the archive's fixed "Collegamento a " and the parent's title.
    EXPECT_EQ(titoli(), QStringList{QStringLiteral("Collegamento a relazione")});
    clicNodo(QStringLiteral("Contratti"));
    EXPECT_TRUE(titoli().contains(QStringLiteral("relazione")));

    // --- Deleting: "schema" selected, the Delete key, the question answered: the document and
    // its row go, its file stays.
    clicNodo(QStringLiteral("Contratti"));
    clicDocumento(QStringLiteral("schema"));
    script().answerMsgBox(ui::vbNo);
    tasto(explorer_->ListView1, Qt::Key_Delete, QStringLiteral("Delete key"));
    script().verify();
    EXPECT_FALSE(titoli().contains(QStringLiteral("schema")));
    EXPECT_EQ(
        campo(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti WHERE titolo = 'schema'")).toInt(),
        0);
    EXPECT_TRUE(QFile::exists(file.at(6)));
}

INSTANTIATE_TEST_SUITE_P(Lingue, Archiviazione, lingueEMotori(), nomeLingua);
