// Storage units: the volume search with FrmSelUnita, the relocation with FrmPercorso and
// FrmCambioDev, and the unit survey, on archives made from the templates with the test's own
// volumes and shares in temporary folders.
#include "access/tests/AccessoFixture.h"

#include "access/FrmPercorso.h"
#include "access/FrmSelUnita.h"
#include "common/Folders.h"
#include "platform/system/Shares.h"

#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QRadioButton>

using namespace accesso_test;

namespace
{

// Looks expected wording up by id in the program's own texts, so the assertions below hold
// whatever a message says and compare only which message was shown.
QString t(int id)
{
    return MainApi::Testo(id);
}

namespace sys = velmora::system;

// Base fixture of the unit tests. Its helpers lay down a document with its path row, queue the
// answers to the relocation form, and read the stored rows back as plain lists, so one comparison
// covers a whole row.
class Unita : public Accesso
{
protected:
    void TearDown() override
    {
        // The name Censimento sets does not belong to the test object and would otherwise still be
        // in force for the next test.
        sys::setComputerName({});
        Accesso::TearDown();
    }

    // A document with its TPathDocumenti row, its file made where `file` says (none when empty).
    void documentoConPercorso(std::int32_t codice, int unita, const QString &path,
                              const QString &file = QString())
    {
        // The path is relative to the unit's mount. The same place is stored twice, whole in the
        // document's row and split in the path row, and the relocation has to keep the two in
        // step.
        documento(codice, unita, path, QStringLiteral("ESTER"), false);
        // The folder keeps its trailing slash: "a/x.txt" gives the folder "a/" and the name
        // "x.txt". Without a slash the index is -1, so the folder is empty and the whole text is
        // the name.
        const int barra = path.lastIndexOf(QLatin1Char('/'));
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO TPathDocumenti (cdunita, cdpercorso, nomefile, "
                           "coddocumento) VALUES (?, ?, ?, ?)"),
            {unita, MainDb::CodicePercorso(path.left(barra + 1)), path.mid(barra + 1), codice});
        if (!file.isEmpty())
            scrivi(file, "contenuto");
    }

    // FrmPercorso answered by browsing to `file` and pressing OK.
    static void sfogliaA(const QString &file)
    {
        // This only queues the answer; the handler runs later, while the program has the form
        // open. Call it before the access that needs it, and in the order in which the program
        // will ask.
        script().answerModal(QStringLiteral("FrmPercorso"), [](ui::FormBase &f) {
            f.control<QAbstractButton>(QStringLiteral("CmdSfoglia"))->click();
            // OK has to be enabled by the choice of a file;
            // TheRelocationSaysWhyTheFileWasNotLocated checks that it starts disabled.
            EXPECT_TRUE(f.control<QAbstractButton>(QStringLiteral("CmdOk"))->isEnabled());
            f.control<QAbstractButton>(QStringLiteral("CmdOk"))->click();
        });
        // Queued after the handler but before it runs, so the file is ready when CmdSfoglia asks
        // for one.
        script().answerOpen({file});
    }

    // Gives the values of the first row in the order of the SELECT, and an empty list when no row
    // matches, which makes a comparison with an expected row fail instead of reading past the end.
    static QVariantList riga(const QString &sql, const QVariantList &p)
    {
        db::Recordset rs = MainDb::DbArchivio.OpenRecordset(sql, p, db::dbOpenSnapshot);
        QVariantList valori;
        if (!rs.EOF_())
            for (int i = 0; i < rs.Fields().Count(); ++i)
                valori << rs.value(i);
        return valori;
    }

    // The document's unit and path, and its path row's unit, folder and file name.
    static QVariantList luogo(std::int32_t codice)
    {
        // Indexes in the result: 0 the document's unit, 1 its path, 2 the path row's unit, 3 the
        // folder, 4 the file name. The joins are inner, so a document that has lost its path row
        // or its folder row yields an empty list.
        return riga(QStringLiteral("SELECT d.cdunita, d.path, p.cdunita, t.percorso, p.nomefile "
                                   "FROM Tdocumenti d JOIN TPathDocumenti p ON p.coddocumento = "
                                   "d.coddocumento JOIN Tpercorsi t ON t.cdpercorso = "
                                   "p.cdpercorso WHERE d.coddocumento = ?"),
                    {codice});
    }

    // One body for the two mount changes; the flag says whether the new mount has a Tdevice row
    // beforehand.
    void cambioUnita(bool registrata);

    // Indexes in the result: 0 the mount or share name, 1 the label, 2 tipo, 3 pathagg. An
    // unregistered code gives an empty list.
    static QVariantList unita(std::int32_t cdunita)
    {
        return riga(QStringLiteral("SELECT unita, label, tipo, pathagg FROM Tdevice WHERE "
                                   "cdunita = ?"),
                    {cdunita});
    }
};

// --- The volume search ---

TEST_F(Unita, TheVolumeSearchTriesTheLastUnitThenEveryUnitOfItsKindThenAsks)
{
    // Both optical units hold the file at first, so the unit returned shows the order of the
    // search and not merely where a copy exists. The copies are then removed one at a time to push
    // the search to its next step.
    const QString cd2 = home + QStringLiteral("/cd2");
    volumi << volume(cd2, QStringLiteral("DISC2"), sys::DriveCdRom);
    const QString cercato = QStringLiteral("x/a.txt");
    scrivi(cd + QStringLiteral("/x/a.txt"), "a");
    scrivi(cd2 + QStringLiteral("/x/a.txt"), "a");
    QString u;

    // On its last unit: found there, and no other is tried.
    MainApi2::UltimaUnitaPerTipo.CD = cd2;
    EXPECT_TRUE(Generiche::LocalizzaVolume(u, cercato, QStringLiteral("CD"), {}, {}));
    EXPECT_EQ(u, cd2);
    // Moved to another optical unit, which becomes the last.
    QFile::remove(cd2 + QStringLiteral("/x/a.txt"));
    // The remembered unit no longer holds the file, so the search has to go on to the others; the
    // hit on cd must also replace cd2 as the remembered unit.
    EXPECT_TRUE(Generiche::LocalizzaVolume(u, cercato, QStringLiteral("CD"), {}, {}));
    EXPECT_EQ(u, cd);
    EXPECT_EQ(MainApi2::UltimaUnitaPerTipo.CD, cd);
    // Both searches so far must have succeeded without asking the user anything.
    EXPECT_TRUE(script().shown().isEmpty());

    // On no unit: the dialog lists the optical units; Cancel gives up.
    QFile::remove(cd + QStringLiteral("/x/a.txt"));
    // The last two arguments of the search surface here: the archive name after the caption, the
    // document title in LblTitolo. With optical units present the local choice is preselected and
    // the network list is disabled.
    script().answerModal(QStringLiteral("FrmSelUnita"), [&](ui::FormBase &f) {
        EXPECT_EQ(f.Caption(), t(554) + QStringLiteral(": Archivio 2019"));
        EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblTitolo"))->text(),
                  QStringLiteral("Fatture"));
        auto *locale = f.control<QComboBox>(QStringLiteral("LstLocale"));
        EXPECT_EQ(locale->count(), 2);
        EXPECT_TRUE(locale->isEnabled());
        EXPECT_TRUE(f.control<QRadioButton>(QStringLiteral("OptUnita(0)"))->isChecked());
        EXPECT_FALSE(f.control<QComboBox>(QStringLiteral("LstRete"))->isEnabled());
        f.control<QAbstractButton>(QStringLiteral("CmdAnnulla"))->click();
    });
    EXPECT_FALSE(Generiche::LocalizzaVolume(u, cercato, QStringLiteral("CD"),
                                            QStringLiteral("Fatture"),
                                            QStringLiteral("Archivio 2019")));
    // A local unit chosen is returned without a test; the last unit stays.
    script().answerModal(QStringLiteral("FrmSelUnita"), [](ui::FormBase &f) {
        // Index 1 is cd2. The file has been removed from both discs by now, so the True below
        // comes from the choice alone: a caller cannot take it as proof that the file is there.
        f.control<QComboBox>(QStringLiteral("LstLocale"))->setCurrentIndex(1);
        f.control<QAbstractButton>(QStringLiteral("CmdOk"))->click();
    });
    EXPECT_TRUE(Generiche::LocalizzaVolume(u, cercato, QStringLiteral("CD"), {}, {}));
    EXPECT_EQ(u, cd2);
    EXPECT_EQ(MainApi2::UltimaUnitaPerTipo.CD, cd);
    // Cancel and OK must both leave the form unloaded, or the next search could meet an instance
    // with old contents.
    EXPECT_FALSE(ui::Forms::loadedInstance<FrmSelUnita>());
}

// The kind asked for is RE and no removable volume is mounted, so the dialog can offer only the
// network side. Unlike a local choice, a network choice is tested for the file before it is
// returned.
TEST_F(Unita, WithoutUnitsOfItsKindTheVolumeIsLookedForOnANetworkMount)
{
    const QString rete = home + QStringLiteral("/rete");
    volumi << volume(rete, QStringLiteral(" "), sys::DriveRemote, QStringLiteral("//nas/doc"));
    // Used for both attempts, so the presence of the file on the mount is the only thing that
    // differs between the failure and the success.
    auto sceltaRete = [&](ui::FormBase &f) {
        EXPECT_FALSE(f.control<QRadioButton>(QStringLiteral("OptUnita(0)"))->isEnabled());
        EXPECT_TRUE(f.control<QRadioButton>(QStringLiteral("OptUnita(1)"))->isChecked());
        auto *lista = f.control<QComboBox>(QStringLiteral("LstRete"));
        EXPECT_EQ(lista->count(), 1);
        // The list shows the share's network name, while the search returns the local mount point.
        EXPECT_TRUE(lista->currentText().contains(QStringLiteral("//nas/doc")));
        f.control<QAbstractButton>(QStringLiteral("CmdOk"))->click();
    };
    // The mount lacks the file: the test's message, and False.
    QString u;
    script().answerModal(QStringLiteral("FrmSelUnita"), sceltaRete).answerMsgBox(ui::vbOK);
    EXPECT_FALSE(
        Generiche::LocalizzaVolume(u, QStringLiteral("y/b.txt"), QStringLiteral("RE"), {}, {}));
    EXPECT_EQ(messaggi(), QStringList({t(285)}));
    // It holds the file: its mount point.
    scrivi(rete + QStringLiteral("/y/b.txt"), "b");
    script().answerModal(QStringLiteral("FrmSelUnita"), sceltaRete);
    EXPECT_TRUE(
        Generiche::LocalizzaVolume(u, QStringLiteral("y/b.txt"), QStringLiteral("RE"), {}, {}));
    EXPECT_EQ(u, rete);
    // A file found on a network mount must not be remembered as the last removable unit, even
    // though RE was the kind searched.
    EXPECT_TRUE(MainApi2::UltimaUnitaPerTipo.RE.isEmpty());
}

// The document is registered on one optical unit and its file lies only on the other. The access
// has to go through the volume search and return the full path on the unit that holds the file,
// with no dialog.
TEST_F(Unita, ACdDocumentIsOpenedFromWhicheverOpticalUnitHoldsIt)
{
    const QString cd2 = home + QStringLiteral("/cd2");
    volumi << volume(cd2, QStringLiteral("DISC1"), sys::DriveCdRom);
    documento(1, Cd, QStringLiteral("x/d.txt"), QStringLiteral("ESTER"), false);
    scrivi(cd2 + QStringLiteral("/x/d.txt"), "d");
    QString percorso;
    std::int32_t c = 1;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("C"), &percorso));
    EXPECT_EQ(percorso, cd2 + QStringLiteral("/x/d.txt"));
    EXPECT_TRUE(script().shown().isEmpty());
}

// --- The relocation ---

TEST_F(Unita, TheRelocationSaysWhyTheFileWasNotLocated)
{
    // One row describes the state of a failed access and the warning it must produce. The state is
    // filled in by hand and passed straight to the relocation, so no volume has to be mounted or
    // changed to reach each warning.
    struct Caso {
        const char *nome;
        const char *azione;
        const char *tipo;
        int codice;        // the drive-type code of the unit
        const char *esame; // the label examined on the unit
        QList<int> avvisi; // between 333 and 717; -1 for 715, the unit, 716
        bool vuoto;        // no warning at all, no browsing
    };
    // The kind on record is set against the drive code found. CD with code 3 and RE with code 4 no
    // longer match and give 713. CD with 5 and RE with 2 do match, so the label decides: "ALTRO"
    // against "DISC1" names the wrong volume, an empty label gives 714, and "DISC1" adds nothing.
    // For NE, code 1 gives 718 and code 4 nothing.
    const QList<Caso> casi = {
        {"optical unit now fixed", "C", "CD", 3, "", {713}, false},
        {"removable unit now remote", "C", "RE", 4, "DATI", {713}, false},
        {"another volume in the unit", "C", "CD", 5, "ALTRO", {-1}, false},
        {"no volume in the unit", "C", "RE", 2, "", {714}, false},
        {"the right volume", "C", "CD", 5, "DISC1", {}, false},
        {"network not reached", "C", "NE", 1, "", {718}, false},
        {"network reached", "C", "NE", 4, "", {}, false},
        {"fixed", "C", "FI", 3, "", {}, false},
        {"delete", "D", "NE", -1, "", {}, true},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        script().clear();
        StatoAccesso s;
        s.Azione = QString::fromLatin1(k.azione);
        s.TipoDrive = QString::fromLatin1(k.tipo);
        s.CodiceDrive = k.codice;
        s.Unita = cd;
        s.Etichetta = QStringLiteral("DISC1");
        s.Descrizione = QStringLiteral("disco ottico");
        s.PathDocumento = QStringLiteral("x/d.txt");
        s.PercorsoCompleto = cd + QStringLiteral("/x/d.txt");
        // The examined label is shared program state and not part of the access state, so each row
        // sets it; otherwise the label of the row before would decide the warning.
        MainApi::EtichettaVolume = QString::fromLatin1(k.esame);
        // The text is 333, one line for each warning, then 717. With no warnings that makes two
        // lines; for the wrong volume the middle line is 715, the unit and 716 run together. Text
        // 714 is followed by the unit as well.
        QString atteso = t(333) + QLatin1Char('\n');
        for (int id : k.avvisi)
            atteso += (id == -1    ? t(715) + cd + t(716)
                       : id == 714 ? t(714) + cd
                                   : t(id)) +
                      QLatin1Char('\n');
        atteso += t(717);
        script().answerModal(QStringLiteral("FrmPercorso"), [&](ui::FormBase &f) {
            EXPECT_EQ(f.Caption(), t(129));
            // For the delete action the text built above is not used: the label must be empty and
            // browsing disabled, which leaves only Cancel.
            EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblWarning"))->text(),
                      k.vuoto ? QString() : atteso);
            EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblDsUnita"))->text(), cd);
            EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblDsTipoDrv"))->text(), s.TipoDrive);
            EXPECT_EQ(f.control<QAbstractButton>(QStringLiteral("CmdSfoglia"))->isEnabled(),
                      !k.vuoto);
            EXPECT_FALSE(f.control<QAbstractButton>(QStringLiteral("CmdOk"))->isEnabled());
            f.control<QAbstractButton>(QStringLiteral("CmdAnnulla"))->click();
        });
        // Cancel has to come back as its own outcome, so that the caller can tell giving up from a
        // file found.
        EXPECT_EQ(Generiche::RilocalizzaDocumento(s), EsitoRilocalizzazione::Rinuncia);
        EXPECT_FALSE(ui::Forms::loadedInstance<FrmPercorso>());
    }
}

// The access runs twice on the same document, first declined and then accepted. The first run also
// proves that a refusal leaves the rows fit for a second try.
TEST_F(Unita, AFileFoundInAnotherFolderIsStoredThereWhenTheUserSaysYes)
{
    // Another folder and another name, on the registered fixed unit.
    documentoConPercorso(1, Fisso, QStringLiteral("a/x.txt"));
    const QString nuovo = fisso + QStringLiteral("/b/y.txt");
    scrivi(nuovo, "y");
    // The question is one message of three texts, so it counts once among the messages compared
    // below.
    const QString domanda = t(331) + QLatin1Char('\n') + t(556) + QLatin1Char('\n') + t(249);

    // No: nothing stored; the file is missed again and the user gives up.
    script().answerMsgBox(ui::vbOK);
    sfogliaA(nuovo);
    // The answers follow the dialogue: OK to the missing file, the browsed form, OK to 331, No to
    // the question, OK to the file missed again, then Cancel on the form opened a second time.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    premi("FrmPercorso", "CmdAnnulla");
    std::int32_t c = 1;
    EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("C")));
    EXPECT_EQ(messaggi(), QStringList({t(285), t(331), domanda, t(285)}));
    // Both records of the place are compared, the document's own path and the split path row,
    // since a refusal must touch neither.
    EXPECT_EQ(luogo(1), QVariantList({int(Fisso), QStringLiteral("a/x.txt"), int(Fisso),
                                      QStringLiteral("a/"), QStringLiteral("x.txt")}));

    // Yes: unit, path, folder and name stored, and the action runs on the file.
    script().clear();
    script().answerMsgBox(ui::vbOK);
    sfogliaA(nuovo);
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes);
    QString percorso;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("C"), &percorso));
    EXPECT_EQ(percorso, nuovo);
    // The mount is cut off the chosen file before it is stored: under the mount of Fisso,
    // "/b/y.txt" becomes the path "b/y.txt", the folder "b/" and the name "y.txt".
    EXPECT_EQ(luogo(1), QVariantList({int(Fisso), QStringLiteral("b/y.txt"), int(Fisso),
                                      QStringLiteral("b/"), QStringLiteral("y.txt")}));
    // The access that succeeds also leaves today as the document's reading date.
    EXPECT_EQ(letturaDi(1), oggi());
}

// The registration of the unit and the move of the document are separate steps. Saying No to the
// move must not take back the unit registered just before it.
TEST_F(Unita, AFileOnAUnitNeverSeenRegistersTheUnitAfterItsDescription)
{
    documentoConPercorso(1, Fisso, QStringLiteral("a/x.txt"));
    const QString nuova = home + QStringLiteral("/chiavetta");
    volumi << volume(nuova, QStringLiteral("NUOVO"), sys::DriveFixed);
    // The folder differs from the registered one, "z/" against "a/". With the same relative path
    // on a new mount the program would offer the change of unit instead, as in cambioUnita.
    scrivi(nuova + QStringLiteral("/z/x.txt"), "x");
    script().answerMsgBox(ui::vbOK);
    sfogliaA(nuova + QStringLiteral("/z/x.txt"));
    // The text typed here becomes the descrizione of the new Tdevice row. The No queued after it
    // refuses the move, so the file is missed once more and the form is cancelled.
    script().answerInput(QStringLiteral("Chiavetta blu")).answerMsgBox(ui::vbOK);
    script().answerMsgBox(ui::vbNo).answerMsgBox(ui::vbOK);
    premi("FrmPercorso", "CmdAnnulla");
    std::int32_t c = 1;
    EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("C")));
    EXPECT_EQ(messaggi().mid(0, 2), QStringList({t(285), t(712)}));
    // The unit stays registered; the document is where it was.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdevice WHERE unita = ? AND label = ? "
                                   "AND descrizione = ?"),
                    {nuova, QStringLiteral("NUOVO"), QStringLiteral("Chiavetta blu")}),
              1);
    EXPECT_EQ(luogo(1).value(1), QStringLiteral("a/x.txt"));
}

// The file at the same path on another mount: FrmCambioDev, then the unit row rewritten, or,
// when the new unit is registered already, every document of the old unit moved onto it.
void Unita::cambioUnita(bool registrata)
{
    const QString nuova = home + QStringLiteral("/nuova");
    volumi << volume(nuova, QStringLiteral("NUOVO"), sys::DriveFixed);
    // Both documents are registered on Fisso while their files are made on the new mount at the
    // same relative path. Only document 1 is opened; document 2 is there to show that the change
    // reaches the whole unit.
    documentoConPercorso(1, Fisso, QStringLiteral("a/x.txt"), nuova + QStringLiteral("/a/x.txt"));
    documentoConPercorso(2, Fisso, QStringLiteral("a/w.txt"), nuova + QStringLiteral("/a/w.txt"));
    if (registrata)
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, provenienza, "
                           "descrizione) VALUES (9, ?, 'NUOVO', '', 'A', 'nuova')"),
            {nuova});
    script().answerMsgBox(ui::vbOK);
    sfogliaA(nuova + QStringLiteral("/a/x.txt"));
    // Index 0 is the unit on record and index 1 the unit of the chosen file, so the user sees both
    // before confirming.
    script().answerModal(QStringLiteral("FrmCambioDev"), [&](ui::FormBase &f) {
        EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblDsUnita(0)"))->text(), fisso);
        EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblDsUnita(1)"))->text(), nuova);
        EXPECT_EQ(f.control<QLabel>(QStringLiteral("LblDsLabel(1)"))->text(),
                  QStringLiteral("NUOVO"));
        f.control<QAbstractButton>(QStringLiteral("CmdOk"))->click();
    });
    // Moving the documents onto a unit registered already asks one more question, 695. Rewriting
    // the row asks none, so the answer is queued only in the first case.
    if (registrata)
        script().answerMsgBox(ui::vbYes);
    QString percorso;
    std::int32_t c = 1;
    EXPECT_TRUE(MainApi::AccediDocumento(c, QStringLiteral("C"), &percorso));
    EXPECT_EQ(percorso, nuova + QStringLiteral("/a/x.txt"));
    // An unregistered mount takes over the row of Fisso, so the code stays and the documents
    // follow without being changed. A registered one keeps its own row, code 9, and the documents
    // have to change code.
    const int dove = registrata ? 9 : int(Fisso);
    EXPECT_EQ(unita(dove).mid(0, 2), QVariantList({nuova, QStringLiteral("NUOVO")}));
    // Every document of the old unit, path rows included, is on the new one.
    for (std::int32_t d : {1, 2}) {
        // The unit is held in the document's row and again in its path row; both have to carry the
        // new code.
        EXPECT_EQ(luogo(d).value(0), dove);
        EXPECT_EQ(luogo(d).value(2), dove);
    }
    EXPECT_EQ(messaggi(), registrata ? QStringList({t(285), t(695)}) : QStringList({t(285)}));
    if (registrata) {
        // The old unit's row stays as it was, with its old mount, even after its documents have
        // left it.
        EXPECT_EQ(unita(Fisso).value(0), fisso);
    }
}

TEST_F(Unita, TheSamePathOnAnotherMountRewritesTheUnitRow)
{
    cambioUnita(false);
}

TEST_F(Unita, TheSamePathOnARegisteredMountMovesEveryDocumentOfTheOldUnit)
{
    cambioUnita(true);
}

// The new place is written in several rows, and the failure comes after the first of them has been
// updated. The test holds that the user is told and that nothing of the partial update remains.
TEST_F(Unita, APathUpdateThatFailsIsRolledBackAsOne)
{
    // Another document is registered at the chosen file already: its path row is in the way.
    documentoConPercorso(1, Fisso, QStringLiteral("a/x.txt"));
    documentoConPercorso(2, Fisso, QStringLiteral("nuova/x.txt"));
    const QString nuovo = fisso + QStringLiteral("/nuova/x.txt");
    scrivi(nuovo, "x");
    // Counted after both documents are in place, so a folder row left over from the failed update
    // would show as a difference at the end.
    const int percorsi = conta(QStringLiteral("SELECT COUNT(*) FROM Tpercorsi"));
    script().answerMsgBox(ui::vbOK);
    sfogliaA(nuovo);
    // The Yes starts the update; the next OK answers the error 483, and the one after it the file
    // reported missing again, since the document still points to "a/x.txt". That makes five
    // messages, with the error at index 3.
    script().answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    script().answerMsgBox(ui::vbOK);
    premi("FrmPercorso", "CmdAnnulla");
    std::int32_t c = 1;
    EXPECT_FALSE(MainApi::AccediDocumento(c, QStringLiteral("C")));
    const QStringList m = messaggi();
    ASSERT_EQ(m.size(), 5);
    EXPECT_TRUE(m.at(3).startsWith(t(483) + QLatin1Char('\n'))) << m.at(3).toStdString();
    // The detail after the newline is not fixed wording, so it is only required to be there.
    EXPECT_GT(m.at(3).size(), t(483).size() + 1);
    // The document's row, updated first, is back as it was.
    EXPECT_EQ(luogo(1), QVariantList({int(Fisso), QStringLiteral("a/x.txt"), int(Fisso),
                                      QStringLiteral("a/"), QStringLiteral("x.txt")}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tpercorsi")), percorsi);
}

// --- The unit survey ---

class Censimento : public Unita
{
protected:
    void SetUp() override
    {
        // The base has to run first, because the paths below are built from home.
        Unita::SetUp();
        condivise = home + QStringLiteral("/usershares");
        QDir().mkpath(condivise);
        // The shares are read from the test's own folder and configuration path instead of the
        // machine's, so the outcome does not depend on where the test runs.
        sys::setShareSources({condivise, home + QStringLiteral("/smb.conf")});
        // Both longer than 15 characters and carrying a domain, so the survey has to shorten it to
        // "postazione-uffi", the name used in the share names the tests expect.
        sys::setComputerName(QStringLiteral("postazione-ufficio-contabilita.example.org"));
    }

    // Writes one share definition, a file named after the share with its path and name as
    // key=value lines. The shared folder need not exist, which is how a share gone from the disk
    // is made. A failed ASSERT_TRUE ends this helper, not the test that called it.
    void condividi(const QString &nome, const QString &percorso)
    {
        QFile f(condivise + QLatin1Char('/') + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("path=" + percorso.toUtf8() + "\nsharename=" + nome.toUtf8() + "\n");
    }

    // A pathagg of one space, the default, stands for a blank one, which the survey may fill. A
    // null label is replaced by an empty string that is not null before it is bound to the query.
    void dispositivo(int codice, const char *provenienza, const QString &u, const QString &label,
                     const QString &pathagg = QStringLiteral(" "))
    {
        MainDb::DbArchivio.Execute(
            QStringLiteral("INSERT INTO Tdevice (cdunita, unita, label, tipo, provenienza, "
                           "descrizione, pathagg) VALUES (?, ?, ?, '', ?, 'd', ?)"),
            {codice, u, label.isEmpty() ? QStringLiteral("") : label,
             QString::fromLatin1(provenienza), pathagg});
    }

    // Hidden entries are included, so a leftover probe file would show. The list is sorted because
    // the iterator promises no order, and it holds names only, so a change inside an existing file
    // is not noticed.
    static QStringList contenuto(const QString &cartella)
    {
        QStringList tutto;
        QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            tutto << it.next();
        tutto.sort();
        return tutto;
    }

    // A missing file reads as an empty text, which the survey test then counts as zero lines.
    QString avviso() const
    {
        QFile f(common::dataHome() + QStringLiteral("/Alert.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString condivise;
};

TEST_F(Censimento, TheSurveyListsUnitsAndComputerAndBringsTheSharesRowsUpToDate)
{
    const QString nome = QStringLiteral("postazione-uffi"); // 15 characters, no domain
    const QString dati = home + QStringLiteral("/dati");
    volumi << volume(dati, QStringLiteral("DATI"), sys::DriveFixed)
           << volume(home + QStringLiteral("/usb"), QStringLiteral("USB"), sys::DriveRemovable);
    scrivi(dati + QStringLiteral("/leggimi.txt"), "x");
    const QString docs = fisso + QStringLiteral("/docs");
    QDir().mkpath(docs);
    const QString uncDati = QStringLiteral("//") + nome + QStringLiteral("/dati");
    const QString uncDocs = QStringLiteral("//") + nome + QStringLiteral("/docs");

    // One row is one survey: what to set up, the result, the messages, the Tdevice rows afterwards
    // and the length of the alert file. The setups capture the paths above by reference and run
    // inside the loop, after the cleanup.
    struct Caso {
        const char *nome;
        std::function<void()> prepara;
        bool risultato;
        QStringList messaggi;
        QList<std::pair<int, QVariantList>> righe; // cdunita: unita, label, tipo, pathagg
        int righeAvviso;                           // lines of Alert.txt, 0 none
    };
    // The message names the share the row was renamed to. It is expected twice because two rows
    // match, codes 10 and 11; row 12 has the same mount but the label ALTRO, so it is left alone.
    const QString rinominata = t(182) + uncDati + QLatin1Char('\n') + t(730);
    const QList<Caso> casi = {
        {"no shares", [] {}, true, {}, {}, 0},
        {"a whole-volume share renames its A and T rows",
         [&] {
             condividi(QStringLiteral("dati"), dati);
             dispositivo(10, "A", dati, QStringLiteral("DATI"));
             dispositivo(11, "T", dati, QStringLiteral("DATI"));
             dispositivo(12, "A", dati, QStringLiteral("ALTRO"));
         },
         true,
         {rinominata, rinominata},
         {{10, {uncDati, QStringLiteral("DATI"), QString(), QStringLiteral(" ")}},
          {11, {uncDati, QStringLiteral("DATI"), QString(), QStringLiteral(" ")}},
          {12, {dati, QStringLiteral("ALTRO"), QString(), QStringLiteral(" ")}}},
         0},
        {"a folder share fills a blank pathagg and leaves a set one",
         [&] {
             // The share's path ends in a slash and the pathagg expected for row 20 does not, so
             // the survey has to drop it before storing.
             condividi(QStringLiteral("docs"), docs + QLatin1Char('/'));
             dispositivo(20, "A", uncDocs, QString());
             dispositivo(21, "T", uncDocs, QString(), QStringLiteral("/altrove"));
         },
         true,
         {},
         {{20, {uncDocs, QString(), QString(), docs}},
          {21, {uncDocs, QString(), QString(), QStringLiteral("/altrove")}}},
         0},
        {"a share gone from the disk is passed over",
         [&] {
             // The folder is never made. Row 30 would match the share by name, yet its pathagg has
             // to stay blank.
             condividi(QStringLiteral("sparita"), fisso + QStringLiteral("/sparita"));
             dispositivo(30, "A", QStringLiteral("//") + nome + QStringLiteral("/sparita"), {});
         },
         true,
         {},
         {{30,
           {QStringLiteral("//") + nome + QStringLiteral("/sparita"), QString(), QString(),
            QStringLiteral(" ")}}},
         0},
        {"nested shares stop it",
         [&] {
             condividi(QStringLiteral("docs"), docs);
             // The inner folder is made as well, so the pair cannot be passed over as gone from
             // the disk. The survey must return False and leave the pathagg of row 20 blank,
             // although the docs share alone would have filled it.
             condividi(QStringLiteral("sotto"), docs + QStringLiteral("/sotto"));
             QDir().mkpath(docs + QStringLiteral("/sotto"));
             dispositivo(20, "A", uncDocs, QString());
         },
         false,
         {},
         {{20, {uncDocs, QString(), QString(), QStringLiteral(" ")}}},
         3},
        {"names that only begin alike are not nested",
         [&] {
             // "/doc" is the beginning of the text "/documenti" but not a folder above it, so a
             // plain comparison of beginnings would wrongly stop the survey. Both folders exist,
             // so both shares count.
             QDir().mkpath(fisso + QStringLiteral("/doc"));
             QDir().mkpath(fisso + QStringLiteral("/documenti"));
             condividi(QStringLiteral("doc"), fisso + QStringLiteral("/doc"));
             condividi(QStringLiteral("documenti"), fisso + QStringLiteral("/documenti"));
         },
         true,
         {},
         {},
         0},
    };
    for (const Caso &k : casi) {
        SCOPED_TRACE(k.nome);
        script().clear();
        // Shares, alert file and added rows are cleared before each case, so none sees what an
        // earlier one left. The folder is made again because condividi writes into it.
        QDir(condivise).removeRecursively();
        QDir().mkpath(condivise);
        QFile::remove(common::dataHome() + QStringLiteral("/Alert.txt"));
        // The cases number their rows from 10 up, so the lower codes are left in place.
        MainDb::DbArchivio.Execute(QStringLiteral("DELETE FROM Tdevice WHERE cdunita >= 10"));
        k.prepara();
        // Taken after the setup, which makes folders of its own inside fisso; only what the survey
        // itself adds or removes can differ.
        const QStringList prima = contenuto(fisso) + contenuto(dati);
        for (int i = 0; i < k.messaggi.size(); ++i)
            script().answerMsgBox(ui::vbOK);
        EXPECT_EQ(MainApi2::VerificaUnita(), k.risultato);
        EXPECT_EQ(messaggi(), k.messaggi);
        for (const auto &[codice, attesa] : k.righe) {
            QVariantList r = unita(codice);
            // Turned into text so that an empty tipo equals the empty string expected, however the
            // database hands it back.
            r[2] = r[2].toString(); // tipo: '' as text
            EXPECT_EQ(r, attesa) << codice;
        }
        // Nothing is written into the shares.
        EXPECT_EQ(contenuto(fisso) + contenuto(dati), prima);
        EXPECT_EQ(MainApi::UnitaCdRom, QStringList({cd}));
        EXPECT_EQ(MainApi::UnitaRimovibili, QStringList({home + QStringLiteral("/usb")}));
        EXPECT_EQ(MainApi::NomeComputer, nome);
        // Skipping empty parts drops the piece after the last line end and turns an empty text
        // into no lines rather than one.
        const QStringList righe = avviso().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        EXPECT_EQ(righe.size(), k.righeAvviso);
        if (k.righeAvviso) {
            // The inner folder comes first, then the one that contains it, then the day as eight
            // digits: 5 March 2024 would be 05032024.
            EXPECT_EQ(righe.mid(0, 2), QStringList({docs + QStringLiteral("/sotto"), docs}));
            EXPECT_EQ(righe.at(2), QDate::currentDate().toString(QStringLiteral("ddMMyyyy")));
            // Three line ends for three lines, so the last line is closed too.
            EXPECT_EQ(avviso().count(QStringLiteral("\r\n")), 3);
        }
        // A second survey finds nothing more to change.
        if (k.risultato) {
            // The script is not cleared and no further answers are queued, so the same message
            // list means the second survey had nothing to report. It runs only after a survey that
            // succeeded, since nested shares would stop it again.
            EXPECT_TRUE(MainApi2::VerificaUnita());
            EXPECT_EQ(messaggi(), k.messaggi);
        }
    }
}

TEST_F(Censimento, EveryShareIsSurveyedAndAWholeOpticalUnitIsNotListed)
{
    for (int i = 1; i <= 12; ++i) {
        // The number is padded to two digits, c01 to c12, and the matching rows take the codes 101
        // to 112.
        const QString cartella = fisso + QStringLiteral("/c%1").arg(i, 2, 10, QLatin1Char('0'));
        QDir().mkpath(cartella);
        condividi(QStringLiteral("c%1").arg(i, 2, 10, QLatin1Char('0')), cartella);
        dispositivo(100 + i, "A",
                    QStringLiteral("//postazione-uffi/c%1").arg(i, 2, 10, QLatin1Char('0')), {});
    }
    // One share is the whole optical unit and the other a folder on it. They lie one inside the
    // other, yet the survey must succeed, because the whole unit is left out of the list.
    QDir().mkpath(cd + QStringLiteral("/cartella"));
    condividi(QStringLiteral("disco"), cd);
    condividi(QStringLiteral("suldisco"), cd + QStringLiteral("/cartella"));
    EXPECT_TRUE(MainApi2::VerificaUnita());
    // Each of the twelve rows began with a blank pathagg, so the count shows that every folder
    // share was matched to its row and not just the first few.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdevice WHERE cdunita > 100 AND "
                                   "pathagg LIKE ?"),
                    {fisso + QStringLiteral("/c%")}),
              12);
    // Twelve folders on the fixed unit and the one on the disc make 13; the list of network names
    // has to be as long as the list of local paths.
    EXPECT_EQ(MainApi::CondivisioniLocali.size(), 13);
    EXPECT_FALSE(MainApi::CondivisioniLocali.contains(cd));
    EXPECT_TRUE(MainApi::CondivisioniLocali.contains(cd + QStringLiteral("/cartella")));
    EXPECT_EQ(MainApi::CondivisioniUnc.size(), 13);
}

} // namespace
