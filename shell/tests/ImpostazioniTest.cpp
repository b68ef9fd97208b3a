// The settings form: OK stores every option in its stored form and the loader reads it back; a
// refused OK and Esci change nothing; the archive list and its pop-up commands.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "common/Impostazioni.h"
#include "database/ElencoArchivi.h"
#include "database/GestioneArchivi.h"
#include "imaging/LEAD.h"
#include "mastering/MainApiVolumi.h"
#include "protocol/ModDatiAgg.h"
#include "shell/FrmEstens.h"
#include "shell/FrmImpostazioni.h"
#include "shell/frmPostit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace finestra_principale_test;
using velmora::test::script;

namespace
{

class Impostazioni : public ProgrammaAvviato
{
protected:
    FrmImpostazioni *apri()
    {
        main_ = avvia();
        voce("MnuImpGenerali")->trigger();
        auto *f = ui::Forms::loadedInstance<FrmImpostazioni>();
        EXPECT_NE(f, nullptr);
        return f;
    }
    // The settings window opened again after a second archive, "Altro", was made in `altra` and
    // put in the list's slot 7.
    FrmImpostazioni *apriConAltro(const QString &altra)
    {
        apri()->Unload();
        QDir().mkpath(altra);
        QString c = altra;
        EXPECT_TRUE(MainDb::CreaArchivio(c, false));
        MainApi2::RegistraSlot(7, altra, "Altro", "0");
        return ui::Forms::instance<FrmImpostazioni>();
    }
    static QString opzione(const char *k)
    {
        return registry::getSetting("Opzioni", QLatin1String(k), "missing");
    }
    MdiMain *main_ = nullptr;
};

TEST_F(Impostazioni, OkStoresEveryOptionAndTheLoaderReadsItBack)
{
    FrmImpostazioni *f = apri();
    f->ChkOpzEst[1]->setChecked(!f->ChkOpzEst[1]->isChecked());
    f->ChkBarraStato->setChecked(false);
    f->ChkUndoImmagine->setChecked(true);
    f->ChkCompatta[1]->setChecked(true);
    f->ChkCripta[1]->setChecked(true);
    f->optDimThumb[1]->setChecked(true);
    f->chkAutoThumb->setChecked(true);
    f->ChkVolumimult->setChecked(true);
    f->TxtVolumeSize->setText("650");
    f->MskAnno->setText("2031");
    f->TxtSerie->setText("b");
    const bool titolo = f->ChkOpzEst[1]->isChecked();
    f->CmdOk->click();
    EXPECT_EQ(ui::Forms::loadedInstance<FrmImpostazioni>(), nullptr);

    EXPECT_EQ(opzione("FileTitolo"), titolo ? "SI" : "NO");
    EXPECT_EQ(opzione("BarraStato"), "NO");
    EXPECT_EQ(opzione("UndoImmagine"), "SI");
    EXPECT_EQ(opzione("Compatta"), "2");
    EXPECT_EQ(opzione("Crittografa"), "2");
    EXPECT_EQ(opzione("DimThumb"), "80");
    EXPECT_EQ(opzione("AutoThumb"), "SI");
    EXPECT_EQ(ModDatiAgg::AnnoProtocollo, 2031);
    EXPECT_EQ(ModDatiAgg::SerieProtocollo, "B");

    // The loader gives back what the form stored.
    MainDb::UndoImmagine = false;
    MainDb::ModoCompressione = "1";
    Generiche::DimThumb = 100;
    Generiche::CaricaOpzioni();
    EXPECT_TRUE(MainDb::UndoImmagine);
    EXPECT_EQ(MainDb::ModoCompressione, "2");
    EXPECT_EQ(MainDb::ModoCrittografia, "2");
    EXPECT_EQ(Generiche::DimThumb, 80);
    EXPECT_EQ(MainDb::ProponiTitolo, titolo);

    // The settings file reads as plain INI.
    QFile conf(registry::programFile());
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    const QByteArray testo = conf.readAll();
    for (const char *riga : {"[Opzioni]", "Compatta=2", "[Database]", "[Master]", "DimThumb=80"})
        EXPECT_TRUE(testo.contains(riga)) << riga << "\n" << testo.constData();
    EXPECT_FALSE(testo.contains("%%"));
}

TEST_F(Impostazioni, TheProtocolPageFollowsAnArchiveOpenedWhileTheFormIsOpen)
{
    FrmImpostazioni *f = apri();
    EXPECT_FALSE(f->ChkAttivaProtocollo->isChecked());
    MainDb::DbArchivio.Execute("INSERT INTO Setup (Tpa, AttivaProtocollo, AutoProtocollo, SiKey) "
                               "VALUES (2, 1, 1, 1)");
    registry::saveSetting("Database", "AnnoCorrente" + MainApi2::Slot(MainDb::IndiceDatabase),
                          "2033");
    ASSERT_TRUE(MainDb::ChiudiDatabase());
    ASSERT_TRUE(MainDb::ApriDatabase());
    EXPECT_TRUE(f->ChkAttivaProtocollo->isChecked());
    EXPECT_TRUE(f->ChkAutoProtocollo->isChecked());
    EXPECT_TRUE(f->OptNumera[2]->isChecked());
    EXPECT_EQ(f->MskAnno->text(), "2033");
}

TEST_F(Impostazioni, ARefusedOkAndEsciChangeNothing)
{
    FrmImpostazioni *f = apri();
    const QString compatta = opzione("Compatta");
    const std::int32_t comprimi = MainApi::CompressTarget;
    f->ChkCompatta[2]->setChecked(true);
    f->ChkComprimi->setChecked(!f->ChkComprimi->isChecked());
    f->MskAnno->setText("31"); // the year needs four digits
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    EXPECT_NE(ui::Forms::loadedInstance<FrmImpostazioni>(), nullptr);
    EXPECT_EQ(opzione("Compatta"), compatta);
    EXPECT_EQ(MainApi::CompressTarget, comprimi);

    // The register switched on without a scope is refused too.
    f->MskAnno->setText("2024");
    f->ChkAttivaProtocollo->setChecked(true);
    for (QRadioButton *o : f->OptNumera) {
        o->setAutoExclusive(false);
        o->setChecked(false);
    }
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    EXPECT_EQ(script().last().text, MainApi::Testo(1054));
    EXPECT_FALSE(ModDatiAgg::ProtocolloAttivo);

    f->CmdAnnulla->click();
    EXPECT_EQ(ui::Forms::loadedInstance<FrmImpostazioni>(), nullptr);
    EXPECT_EQ(opzione("Compatta"), compatta);
    EXPECT_EQ(MainApi::CompressTarget, comprimi);
}

TEST_F(Impostazioni, FileTypesAreAddedByTheDialogAndStoredWithoutGaps)
{
    FrmImpostazioni *f = apri();
    registry::saveSetting("Estensioni", "Ext2", "old,Vecchio");
    script().answerModal("FrmEstens", [](ui::FormBase &d) {
        auto &e = static_cast<FrmEstens &>(d);
        e.TxtEstensione->setText("ab");
        e.TxtDesEstensione->setText("Corta");
        e.CmdOk->click(); // two characters: nothing
        e.TxtEstensione->setText("xyz");
        e.CmdOk->click();
        e.TxtEstensione->setText("xyz");
        e.TxtDesEstensione->setText("Doppia");
        script().answerMsgBox(ui::vbOK);
        e.CmdOk->click(); // already listed: refused
        e.CmdEsci->click();
    });
    f->CmdAggiungi_Click();
    EXPECT_TRUE(f->CmbExt->itemText(f->CmbExt->count() - 1).startsWith("xyz,Corta"));
    f->CmdOk->click();
    EXPECT_TRUE(registry::getSetting("Estensioni", "Ext1").startsWith("xyz,Corta"));
    EXPECT_EQ(registry::getSetting("Estensioni", "Ext2", "missing"), "");
}

TEST_F(Impostazioni, TheArchiveListAndItsPopupCommands)
{
    FrmImpostazioni *f = apri();
    const QString altra = qEnvironmentVariable("VELMORA_DATA_HOME") + "/altro";
    QDir().mkpath(altra);
    QString c = altra;
    ASSERT_TRUE(MainDb::CreaArchivio(c, false));
    MainApi2::RegistraSlot(7, altra, "Altro", "0");
    f->Unload();
    f = ui::Forms::instance<FrmImpostazioni>();
    ASSERT_EQ(f->ListView1->topLevelItemCount(), 2);
    EXPECT_EQ(f->IndiceCorrente, 1);
    QTreeWidgetItem *altro = f->ListView1->topLevelItem(1);
    EXPECT_EQ(altro->text(0), "Altro");

    // Renaming in place stores the description.
    altro->setText(0, "Rinominato");
    EXPECT_EQ(registry::getSetting("Database", "DbDesc007"), "Rinominato");

    // Make current, then remove the other one with its files.
    f->ListView1_MouseDown(Qt::LeftButton, f->ListView1->visualItemRect(altro).center());
    ASSERT_EQ(f->Evidenziato(), altro);
    // The switch reopens the archive, which needs the explorer closed.
    ui::Forms::find("FrmExplorer")->Unload();
    main_->mnuImpDatabasecorr_Click();
    EXPECT_EQ(registry::getSetting("Database", "Master"), altra);
    EXPECT_FALSE(f->chkSiKey->isChecked());
    QTreeWidgetItem *primo = f->ListView1->topLevelItem(0);
    f->ListView1_MouseDown(Qt::LeftButton, f->ListView1->visualItemRect(primo).center());
    const QString vecchia = MainDb::ElencoPathArchivi[1];
    script().answerMsgBox(ui::vbNo);
    main_->mnuEliminaDatabase_Click();
    EXPECT_EQ(f->ListView1->topLevelItemCount(), 1);
    EXPECT_EQ(registry::getSetting("Database", "DbPath001", "missing"), "missing");
    EXPECT_TRUE(QFile::exists(vecchia + "/velmora32.mdb"));

    // Nothing under the press: the commands that need an entry do nothing.
    f->ListView1_MouseDown(Qt::LeftButton, QPoint(5, 5000));
    EXPECT_EQ(f->Evidenziato(), nullptr);
    main_->mnuEliminaDatabase_Click();
    f->CmdAnnulla->click();
}

TEST_F(Impostazioni, ASwitchFromTheListClosesTheResultGridAndLeavesTheNotesAlone)
{
    const QString altra = qEnvironmentVariable("VELMORA_DATA_HOME") + "/altro";
    FrmImpostazioni *f = apriConAltro(altra);
    QTreeWidgetItem *altro = f->ListView1->topLevelItem(1);
    ASSERT_EQ(altro->text(0), "Altro");

    // All documents in a result grid, the new install's mode, and a note of the other archive.
    documento(QStringLiteral("Unico"));
    main_->Toolbar1_Click(8);
    voce("MnuvisTutti")->trigger();
    ASSERT_EQ(ui::Forms::findAll(QStringLiteral("FrmGrid")).size(), 1);
    f->ListView1_MouseDown(Qt::LeftButton, f->ListView1->visualItemRect(altro).center());
    main_->mnuInfoDatabase_Click();

    // Made current: the grid goes before the archive it reads, the idle explorer of the start-up
    // with it; the note and the settings stay. Nothing reads the closed archive after.
    const qsizetype mostrati = script().shown().size();
    main_->mnuImpDatabasecorr_Click();
    EXPECT_EQ(script().shown().size(), mostrati) << script().last().text.toStdString();
    EXPECT_EQ(registry::getSetting("Database", "Master"), altra);
    EXPECT_TRUE(MainDb::StessaCartella(MainDb::PathDatabase, altra + "/velmora32.mdb"));
    EXPECT_TRUE(ui::Forms::findAll(QStringLiteral("FrmGrid")).isEmpty());
    EXPECT_EQ(ui::Forms::find(QStringLiteral("FrmExplorer")), nullptr);
    EXPECT_EQ(ui::Forms::findAll(QStringLiteral("frmPostit")).size(), 1);
    EXPECT_EQ(ui::Forms::loadedInstance<FrmImpostazioni>(), f);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The new archive answers: all of it (nothing) is shown as such.
    script().answerMsgBox(ui::vbOK);
    voce("MnuvisTutti")->trigger();
    EXPECT_TRUE(ui::Forms::findAll(QStringLiteral("FrmGrid")).isEmpty());
    EXPECT_EQ(script().last().text, MainApi::Testo(435));
}

TEST_F(Impostazioni, AWorkFolderChangeWaitsForTheNextStartUnlessNoArchiveIsOpen)
{
    FrmImpostazioni *f = apri();
    const QString prima = MainDb::CartellaAppo;
    const QString home = qEnvironmentVariable("VELMORA_DATA_HOME");
    // Cancelling the folder chooser changes nothing.
    script().answerFolder(QString());
    f->CmdTmp->click();
    EXPECT_EQ(f->TxtTmp->text(), prima);

    // With the archive open the choice is stored for the next start (402); nothing moves now.
    script().answerFolder(home + "/lavoro").answerMsgBox(ui::vbOK);
    f->CmdTmp->click();
    EXPECT_EQ(f->TxtTmp->text(), home + "/lavoro/");
    f->CmdOk->click();
    EXPECT_EQ(script().last().text, MainApi::Testo(402));
    EXPECT_EQ(registry::getSetting("Database", "Appo"), home + "/lavoro/");
    EXPECT_EQ(MainDb::CartellaAppo, prima);
    EXPECT_TRUE(MainDb::PathAppo.startsWith(QDir::cleanPath(prima)));

    // With no archive open it takes effect at once (403): the archive opens again with its
    // work database in the new folder.
    ui::Forms::find("FrmExplorer")->Unload();
    MainDb::ChiudiDatabase();
    ASSERT_FALSE(MainDb::DbArchivio);
    f = ui::Forms::instance<FrmImpostazioni>();
    script().answerFolder(home + "/lavoro2");
    f->CmdTmp->click();
    script().answerMsgBox(ui::vbOK);
    f->CmdOk->click();
    bool detto = false;
    for (const auto &m : script().shown())
        detto = detto || m.text == MainApi::Testo(403);
    EXPECT_TRUE(detto);
    EXPECT_EQ(MainDb::CartellaAppo, home + "/lavoro2/");
    EXPECT_EQ(registry::getSetting("Database", "Appo"), home + "/lavoro2/");
    EXPECT_TRUE(MainDb::DbArchivio);
    EXPECT_TRUE(MainDb::PathAppo.startsWith(home + "/lavoro2/")) << MainDb::PathAppo.toStdString();
    EXPECT_TRUE(QFile::exists(MainDb::PathAppo));
}

TEST_F(Impostazioni, TheInformationNoteShowsTheEntryAndAClickClosesIt)
{
    const QString altra = qEnvironmentVariable("VELMORA_DATA_HOME") + "/altro";
    FrmImpostazioni *f = apriConAltro(altra);
    QTreeWidgetItem *altro = f->ListView1->topLevelItem(1);
    ASSERT_EQ(altro->text(0), "Altro");
    f->ListView1_MouseDown(Qt::LeftButton, f->ListView1->visualItemRect(altro).center());

    auto note = [] {
        QList<frmPostit *> n;
        for (ui::FormBase *b : ui::Forms::loaded())
            if (auto *p = dynamic_cast<frmPostit *>(b))
                n << p;
        return n;
    };
    main_->mnuInfoDatabase_Click();
    main_->mnuInfoDatabase_Click(); // each call makes a note of its own
    const QList<frmPostit *> due = note();
    ASSERT_EQ(due.size(), 2);
    frmPostit *nota = due.first();
    EXPECT_EQ(nota->Caption(), "Altro");
    EXPECT_EQ(nota->Testo->text(), MainApi::Testo(231) + " Altro\n\n" + MainApi::Testo(470) + " " +
                                       registry::getSetting("Database", "DbPath007"));
    EXPECT_TRUE(nota->Visible());
    EXPECT_TRUE(nota->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(nota->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NE(QApplication::activeWindow(), nota); // shown without taking the focus

    // A click closes that note alone.
    QTest::mouseClick(nota, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(note().size(), 1);
    f->CmdAnnulla->click();
}

} // namespace
