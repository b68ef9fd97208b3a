// Exit and start again: after a day's work (settings, a folder, documents with protocol numbers
// and keywords, a bookmark, a document opened) the user leaves by File > Exit; the program ends
// and leaves no file in its private work folder (and, on a server archive, no work schema on the
// server). Started again, everything is there.
#include "tests/journeys/FileProva.h"
#include "tests/journeys/ViaggioExplorer.h"

#include "access/FrmHistory.h"
#include "access/Generiche.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmTBookM.h"
#include "database/ArchivioServer.h"
#include "database/CartellaPrivata.h"
#include "platform/db/Servers.h"
#include "shell/FrmImpostazioni.h"

#include <QCheckBox>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using namespace viaggi;

namespace
{

class Riavvio : public ViaggioExplorer
{
protected:
    // What the archive holds, as a user's work leaves it.
    QStringList contenuto() const
    {
        const char *conteggi[] = {"SELECT COUNT(*) FROM Tdocumenti",
                                  "SELECT COUNT(*) FROM Tparole",
                                  "SELECT COUNT(*) FROM Tcollegamenti",
                                  "SELECT COUNT(*) FROM bookm",
                                  "SELECT COUNT(*) FROM Protocolli",
                                  "SELECT COUNT(*) FROM Tnomi",
                                  "SELECT MAX(Protocollo) FROM Protocolli WHERE Anno = 2024"};
        QStringList c;
        for (const char *sql : conteggi)
            c << QString::fromLatin1(sql) + QStringLiteral(" = ") +
                     campo(QString::fromLatin1(sql)).toString();
        return c;
    }
    static QString impostazione(const char *sezione, const char *chiave)
    {
        return registry::getSetting(QString::fromLatin1(sezione), QString::fromLatin1(chiave));
    }
};

} // namespace

TEST_P(Riavvio, EverythingIsThereAfterExitAndANewStart)
{
    const QStringList file = creaCartellaMista(percorso(QStringLiteral("documenti")));
    ASSERT_EQ(file.size(), 7);
    avvia();
    ASSERT_NE(explorer(), nullptr);

    // --- Settings: the register on for 2024, small thumbnails.
    registroAcceso([this] { menu("MnuImpGenerali"); },
                   [](FrmImpostazioni &f) {
                       f.TabOpzioni->setCurrentIndex(2);
                       f.optDimThumb[1]->click();
                   });
    const QString dimThumb = impostazione("Opzioni", "DimThumb");

    // --- A folder, three documents with protocol numbers.
    nuovaCartella(QStringLiteral("Pratiche"));
    archivia(QStringLiteral("Pratiche"), {file.at(0), file.at(1), file.at(4)},
             QStringLiteral("Disco locale"), true);
    dettagli();
    ASSERT_EQ(explorer_->ListView1->topLevelItemCount(), 3);

    // --- A bookmark on "appunti" from the main tool bar.
    const int segnalibriPrima = campo(QStringLiteral("SELECT COUNT(*) FROM bookm")).toInt();
    clicDocumento(QStringLiteral("appunti"));
    modale<FrmTBookM>("FrmTBookM", [](FrmTBookM &b) {
        b.TxtBookMark->setText(QStringLiteral("Da rileggere"));
        b.CmdOk->click();
    });
    pulsante(7);
    script().verify();

    // --- The PDF opened, so it is among the recent documents.
    QTreeWidgetItem *pdf = documento(QStringLiteral("contratto"));
    ASSERT_NE(pdf, nullptr);
    doppioClic(explorer_->ListView1->viewport(), punto(explorer_->ListView1, pdf),
               QStringLiteral("double click on contratto"));
    EXPECT_TRUE(aspetta([] { return Generiche::NumVisoriDocumento >= 1; }));

    const QStringList prima = contenuto();
    const QString privata = MainDb::CartellaPrivata();
    ASSERT_TRUE(QDir(privata).exists());
    const QString lavoro = QFileInfo(privata).absolutePath();

    // --- Exit, and a new start.
    EXPECT_EQ(esciERiavvia(), 0) << "the exit ends the program with 0";
    ASSERT_NE(main_, nullptr);
    explorer_ = nullptr;
    ASSERT_NE(explorer(), nullptr);

    // Nothing is left of the private work folder of the first run, and no other program's
    // folder is there but the new run's.
    EXPECT_FALSE(QDir(privata).exists()) << privata.toStdString();
    const QStringList cartelle =
        QDir(lavoro).entryList({QStringLiteral("run-*")}, QDir::Dirs | QDir::NoDotAndDotDot);
    EXPECT_EQ(cartelle, QStringList{QFileInfo(MainDb::CartellaPrivata()).fileName()});
    // On a server archive, the one work schema there is the new run's.
    if (suServer()) {
        const QString server = MainDb::ServerArchivio(MainDb::CartellaDati);
        const QString proprio =
            db::ServerOf(MainDb::PathAppo).section(QStringLiteral(";SCHEMA="), 1);
        EXPECT_FALSE(proprio.isEmpty());
        EXPECT_EQ(db::ServerFiles(server, QStringLiteral("appo_")), QStringList{proprio});
    }

    // Every document, keyword, bookmark and protocol entry.
    EXPECT_EQ(contenuto(), prima);
    // The settings.
    EXPECT_EQ(impostazione("Opzioni", "DimThumb"), dimThumb);
    menu("MnuImpGenerali");
    auto *impostazioni = forma<FrmImpostazioni>();
    ASSERT_NE(impostazioni, nullptr);
    EXPECT_TRUE(impostazioni->ChkAttivaProtocollo->isChecked());
    EXPECT_TRUE(impostazioni->OptNumera[0]->isChecked());
    EXPECT_EQ(impostazioni->MskAnno->text(), QStringLiteral("2024"));
    EXPECT_TRUE(impostazioni->optDimThumb[1]->isChecked());
    clicca(impostazioni->CmdAnnulla, QStringLiteral("settings, leave"));

    // The explorer shows the folder and its documents.
    clicNodo(QStringLiteral("Pratiche"));
    dettagli();
    EXPECT_EQ(explorer_->ListView1->topLevelItemCount(), 3);

    // The bookmark window lists the bookmark.
    int segnalibri = -1;
    modale<FrmBookMark>("FrmBookMark", [&](FrmBookMark &b) {
        segnalibri = b.DbGridBook->model()->rowCount();
        b.CmdEsci->click();
    });
    menu("MnuSegnalibro");
    script().verify();
    EXPECT_EQ(segnalibri, segnalibriPrima + 1);

    // The recent documents list the PDF.
    QStringList recenti;
    modale<FrmHistory>("FrmHistory", [&](FrmHistory &h) {
        for (int i = 0; i < h.LstHistory->count(); ++i)
            recenti << h.LstHistory->item(i)->text();
        h.CmdEsci->click();
    });
    menu("MnuHistory");
    script().verify();
    EXPECT_TRUE(recenti.join(u'|').contains(QStringLiteral("contratto")))
        << recenti.join(u'|').toStdString();

    // A new batch goes on with the protocol numbers.
    archivia(QStringLiteral("Pratiche"), {file.at(2)}, QString(), true);
    EXPECT_EQ(
        campo(QStringLiteral("SELECT MAX(Protocollo) FROM Protocolli WHERE Anno = 2024")).toInt(),
        4);
}

INSTANTIATE_TEST_SUITE_P(Lingue, Riavvio, lingueEMotori(), nomeLingua);
