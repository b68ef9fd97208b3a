// The main window as a user meets it: the start-up with its splash and the default archive, the
// texts of both languages, the help file, and the exit question.
#include "shell/tests/FinestraPrincipaleFixture.h"

#include "explorer/FrmExplorer.h"
#include "shell/FrmLogo.h"
#include "shell/ImmagineToolbar.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>

#include <gtest/gtest.h>

using namespace finestra_principale_test;

namespace
{

// What the splash shows while the program starts, watched from its making to its end.
struct Splash : public QObject {
    // The filter sits on the application, so it sees the events of every widget in this thread and
    // can catch a logo form the test holds no pointer to. The recorder has to exist before
    // avvia(), which shows and closes the splash before it returns.
    Splash() { qApp->installEventFilter(this); }
    ~Splash() override { qApp->removeEventFilter(this); }

    QList<int> avanzamento;
    bool mostrato = false;
    // This and the two texts below are taken at Hide and keep their defaults if the splash is
    // never hidden, so a test that expects false here should check mostrato as well.
    bool avvisoVisibile = false;
    QString avviso;
    QString sottotitolo;

    // Returns false on every path: the recorder watches, and each event still reaches the widget
    // it was meant for.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *logo = qobject_cast<FrmLogo *>(o);
        if (!logo)
            return false;
        // A second Show would connect again, and then each step would land twice in avanzamento.
        if (e->type() == QEvent::Show && !mostrato) {
            mostrato = true;
            // valueChanged reports changes alone, so the value the bar already has when the splash
            // appears is added by hand. With 10 on the bar at Show and 20 set next, the list reads
            // 10, 20.
            avanzamento << logo->PG1->value();
            connect(logo->PG1, &QProgressBar::valueChanged, this,
                    [this](int v) { avanzamento << v; });
        } else if (e->type() == QEvent::Hide) {
            // By the time Hide arrives the form itself no longer counts as visible, so isVisible()
            // would be false for its children. isVisibleTo(logo) tells instead whether the label
            // would show if the form did. The texts are copied now because the form is unloaded
            // before avvia() returns.
            avvisoVisibile = logo->lblPrimaVolta->isVisibleTo(logo);
            avviso = logo->lblPrimaVolta->text();
            sottotitolo = logo->lblNome->text();
        }
        return false;
    }
};

// One row for a menu item: nome is the name passed to voce(), the other two are the full captions.
// They are plain UTF-8 bytes, so a comparison has to go through QString::fromUtf8, or entries such
// as "&Luminosità" could be misread. Blanks count too, as in the double one of "&Impostazioni
// generali".
struct Didascalia {
    const char *nome;
    const char *italiano;
    const char *inglese;
};

// Every entry of the menu tree with its caption in Italian and in English.
const Didascalia kDidascalie[] = {
    {"MnuFile", "&File", "&File"},
    {"MnuExplorer", "&Velmora Manager...", "&Velmora Manager..."},
    {"MnuDocEsterno", "A&rchiviazione Documenti...", "A&rchiving documents..."},
    {"MnuImposta", "&Imposta Stampante...", "Pr&inter setting..."},
    {"MnuStampa", "&Stampa", "Print"},
    {"MnuEsci", "&Esci", "&Close"},
    {"PopUpDue", "Manager", "Manager"},
    {"MnuNuovaCartella", "Nuova Cartella", "New Folder"},
    {"MnuNuovaSCartella", "Nuova SottoCartella", "New SubFolder"},
    {"MnuNuovoDocumento", "Archivia documenti...", "Archive documents..."},
    {"mnuScanExt", "Archivia da scanner", "Archive from scanner"},
    {"mnuInternet", "Archivia da Netsnare", "Archive from Netsnare"},
    {"mnuModCS", "&Modifica", "&Modify"},
    {"mnuEliminaCS", "&Elimina", "D&elete"},
    {"MnuScanner", "&Scanner", "&Scanner"},
    {"mnuAcqNuova", "&Acquisizione veloce...", "Quick sc&anning..."},
    {"mnuSorgente", "S&eleziona sorgente...", "S&elect source..."},
    {"MnuAcqScanner", "Scansione monopagina...", "One page scanning..."},
    {"MnuAcqScanMulti", "Scansione multipagina...", "Multipages scanning..."},
    {"MnuSalvaImmagine", "&Salva immagine", "&Save picture"},
    {"MnuSelezPeriferica", "Seleziona &Periferica", "Select &Device"},
    {"MnuMelvaris", "M&elvaris", "M&elvaris"},
    {"MnuAcqLista", "&Archiviazione stampe da Melvaris...", "&Archiving Melvaris printouts..."},
    {"MnuLstVolumi", "Lista acquisizioni effettuate", "List of archived printouts"},
    {"MnuGsDocumenti", "&Ricerca", "&Search"},
    {"MnuRicDocumenti", "&Ricerca documenti...", "&Documents retrieval..."},
    {"MnuvisTutti", "&Visualizza tutti...", "&View all..."},
    {"MnuHistory", "&History dei documenti...", "Documents &History..."},
    {"MnuImmagine", "&Immagine", "P&icture"},
    {"MnuBarraStru", "&Barra Strumenti", "Tool &Bar"},
    {"MnuImmagineUndo", "&Undo Immagine", "&Undo picture"},
    {"MenuViewNormal", "Normale", "Normal"},
    {"MenuViewZoom", "Zoom", "Zoom"},
    {"MnuLente", "Lente", "Lens"},
    {"MenuViewFit", "Riproporziona l'immagine alla finestra", "Fit picture to window"},
    {"MenuViewStretch", "Adatta l'immagine alla finestra", "Fit image to window"},
    {"MenuViewSnap", "Adatta la finestra all'immagine", "Fit window to image"},
    {"ImageFlip", "&Flip", "&Flip"},
    {"ImageReverse", "&Flip Orizzontale", "Horizontal flip"},
    {"Rotate", "Ru&ota", "Turn"},
    {"Rotate90", "&90°", "&90°"},
    {"Rotate180", "&180°", "&180°"},
    {"Rotate270", "&270°", "&270°"},
    {"RotateAny", "&Libero", "Free"},
    {"ImageShear", "&Shear...", "&Shear..."},
    {"ImageDeskew", "&Deskew", "&Deskew"},
    {"ImageResize", "R&idimensiona", "Res&ize"},
    {"MnuOttimizza", "&Ottimizza", "&Optimize"},
    {"ColorGrayscale", "&Scala di Grigi", "Grey &Scale"},
    {"ColorResolution", "&Risoluzione", "&Resolution"},
    {"ColorInvert", "&Negativo", "&Negative"},
    {"ColorBrightness", "&Luminosità", "Brightness"},
    {"ColorContrast", "&Contrasto", "&Contrast"},
    {"ColorHue", "H&ue...", "H&ue..."},
    {"ColorSaturation", "&Saturazione", "&Saturation"},
    {"ColorStretchIntensity", "S&tretch Intensity", "S&tretch Intensity"},
    {"ColorGamma", "Ga&mma", "Ga&mma"},
    {"ColorDetect", "Intensity &Detect...", "Intensity &Detect..."},
    {"ColorFill", "&Fill...", "&Fill..."},
    {"ColorSepMenu", "Se&parate", "Se&parate"},
    {"ColorSeparate(0)", "&RGB", "&RGB"},
    {"ColorSeparate(1)", "CMY&K", "CMY&K"},
    {"ColorSeparate(2)", "HS&V", "HS&V"},
    {"ColorSeparate(3)", "H&LS", "H&LS"},
    {"ColorSeparate(4)", "&CMY", "&CMY"},
    {"MnuTabelle", "&Tabelle", "&Tables"},
    {"MnuCartelle", "Gestione &Cartelle...", "&Folders..."},
    {"MnuSottoCartelle", "Gestione &Sottocartelle...", "&SubFolders..."},
    {"MnuAutori", "Gestione &Autori...", "&Authors..."},
    {"MnuTipodocumenti", "Gestione &Tipo documenti...", "Document &types..."},
    {"MnuDevice", "Gestione &Lista Device...", "&Devices list..."},
    {"MnuMasterizzazione", "&Premasterizzazione", "&Prepare for CD-ROM"},
    {"MnuWizardMasterizzazione", "Wizard di masterizzazione", "CD-ROM writing wizard"},
    {"MnuMostraM", "Visualizzare documenti da masterizzare", "Show documents to be written on CD"},
    {"MnuMostraMas", "Visualizzare documenti masterizzati", "Show documents written on CD"},
    {"MnuImporta", "Importa documenti masterizzati", "Import documents written on CD"},
    {"MnuAggiorna", "Aggiorna documenti masterizzati", "Update documents written on CD"},
    {"mnuEliminaMast", "Elimina documenti masterizzati", "Delete documents already written on CD "},
    {"MnuAnnullaFlag", "Elimina flag masterizzati", "Delete flag of documents written on CD"},
    {"MnuUtility", "&Utility", "&Utility"},
    {"MnuImpGenerali", "&Impostazioni  generali", "&General preferences"},
    {"MnuImpVisualizzazione", "I&mposta Visualizzazione", "&Display settings"},
    {"MnuSegnalibro", "&Segnalibro", "&Bookmark"},
    {"MnuProgressivi", "&Allineamento progressivi", "&Align progressive codes"},
    {"MnuVolumi", "Eliminazione device vuoti", "Delete empty devices"},
    {"MnuRicDizionario", "&Ricostruzione dizionario", "&Rebuild dictionary"},
    {"MnuRicostruzione", "Ri&costruzione Base Dati", "Re&build database"},
    {"MnuRicIndFt", "Ricostruzione indici FullText", "Rebuild FullText indexes"},
    {"MnuAzzIndFullText", "Azzeramento indici FullText", "Reset FullText indexes"},
    {"MnuUpgrade", "Upgrade versione precedente", "Upgrade previous version"},
    {"MnuAzzeraProtocolli", "Azzeramento protocolli", "Reset records"},
    {"MnuAzioni1", "MnuAzioni1", "MnuAzioni1"},
    {"MnuCambiaNome", "Cambia Nome", "Rename"},
    {"MnuTabella", "Tabella", "Table"},
    {"MnuTaglia", "Taglia", "Cut"},
    {"MnuIncolla", "Incolla", "Paste"},
    {"MnuPopUpMenu", "PopUpMenu", "PopUpMenu"},
    {"MnuZoomFactor", "Fattore di zoom", "Zoom ratio"},
    {"MnuPopUpTre", "PopUpTre", "PopUpTre"},
    {"MnuVariaDocumentoD", "Info", "Info"},
    {"MnuVisualizzaD", "Apri / Modifica", "Open/Modify"},
    {"mnuVeuver", "&Visualizza", "&View"},
    {"MnuStampaD", "Stampa", "Print"},
    {"mnuThumb", "Aggiorna Thumbnail", "Update Thumbnail"},
    {"mnuMasterizza2", "Selezione per premasterizzazione", "Select for CD-ROM writing"},
    {"mnuSelectall", "Seleziona tutti", "Select All"},
    {"mnuSelectinverse", "Selezione inversa", "Inverted selection"},
    {"mnuCreacoll2", "Crea collegamento", "Create link"},
    {"mnuPopupQuattro", "mnuPopupQuattro", "mnuPopupQuattro"},
    {"mnuEliminaM", "Elimina", "Delete"},
    {"mnupopup5", "mnupopup5", "mnupopup5"},
    {"mnuCreadatabase", "Nuovo Database", "Create Database"},
    {"mnuEliminaDatabase", "Elimina Database", "Delete Database"},
    {"mnuCercaDatabase", "Cerca Database", "Locate Database"},
    {"mnuImpDatabasecorr", "Imposta Database corrente", "Select current Database"},
    {"mnuInfoDatabase", "Info Database", "Info Database"},
    {"mnuPopup6", "mnuPopup6", "mnuPopup6"},
    {"mnuCopy", "Copia", "Copy"},
    {"mnuCut", "Taglia", "Cut"},
    {"mnuPaste", "Incolla", "Paste"},
    {"MnuPopUp7", "MnuPopUp7", "MnuPopUp7"},
    {"MnuPu7Sposta", "Sposta", "Move"},
    {"mnuCopia", "Copia", "Copy"},
    {"MnuPu7Collega", "Crea collegamento", "Create link"},
    {"MnuPu7Annulla", "&Annulla", "Cancel"},
    {"mnuhelp", "&?", "&?"},
    {"mnuHelp2", "&Guida in linea", "&Help"},
    {"mnuAbout", "&Informazioni su Velmora", "&About Velmora"},
    {"MnuPopup8", "MnuPopup8", "MnuPopup8"},
    {"mnuIcGrandi", "Icone grandi", "Large icons"},
    {"mnuIcPiccole", "Icone piccole", "Small icons"},
    {"mnuIcElenco", "Elenco", "List"},
    {"mnuIcDettagli", "Dettagli", "Details"},
    {"mnuThumb2", "Thumbnail", "Thumbnail"},
};

} // namespace

// Runs the whole start once, then checks its traces in turn: what the splash recorded, the files
// and settings, the globals, the menus and the toolbar pictures. The blocks share a single
// avvia(), and none of them changes what a later one reads.
TEST_F(ProgrammaAvviato, FirstStartShowsTheSplashOpensANewDefaultArchiveAndTheExplorer)
{
    velmora::test::setDesktopLocale(QStringLiteral("en_US.UTF-8"));
    Splash splash;

    MdiMain *main = avvia();

    EXPECT_TRUE(splash.mostrato);
    // The first 10 is the value at Show, the other seven came as signals. QProgressBar emits
    // valueChanged when the value really differs, so setting the same value twice would not
    // lengthen the list.
    EXPECT_EQ(splash.avanzamento, (QList<int>{10, 20, 30, 50, 60, 70, 80, 90}));
    EXPECT_TRUE(splash.avvisoVisibile);
    EXPECT_EQ(splash.avviso, QStringLiteral("Wait please..."));
    EXPECT_EQ(splash.sottotitolo, QStringLiteral("Archival and retrieval documents and pictures"));
    // loadedInstance gives null for a form that is not loaded, so the splash must have been
    // unloaded and not merely hidden.
    EXPECT_EQ(ui::Forms::loadedInstance<FrmLogo>(), nullptr);

    // The empty archive from the templates, registered and current, and open.
    const QDir dati(cartellaDati());
    for (const char *f : {"velmora32.mdb", "Service.mdb", "thumb32.mdb"})
        EXPECT_TRUE(QFile::exists(dati.filePath(QLatin1String(f)))) << f;
    EXPECT_EQ(registry::getSetting(QStringLiteral("Database"), QStringLiteral("DbPath001")),
              cartellaDati());
    EXPECT_EQ(MainDb::IndiceDatabase, 1);
    // ASSERT and not EXPECT: the query on the next line needs an open archive, so the test stops
    // here without one.
    ASSERT_FALSE(MainDb::DbArchivio.isNothing());
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM Tdocumenti")), 0);

    // In English, with the archive menus on and the explorer in front.
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->windowTitle(),
              QStringLiteral("Velmora - Archival and retrieval documents and pictures - Melvaris"));
    for (const char *m : {"MnuFile", "MnuMasterizzazione", "MnuGsDocumenti", "MnuTabelle",
                          "MnuImposta", "MnuUtility", "MnuSegnalibro"})
        EXPECT_TRUE(voce(m)->isEnabled()) << m;
    EXPECT_FALSE(voce("MnuMelvaris")->isVisible());
    auto *explorer = ui::Forms::loadedInstance<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    EXPECT_TRUE(explorer->Visible());
    EXPECT_EQ(main->ActiveForm(), explorer);
    EXPECT_TRUE(voce("PopUpDue")->isVisible());
    EXPECT_FALSE(voce("MnuImmagine")->isVisible());
    EXPECT_EQ(App::HelpFile, velmora::test::programDir() + QStringLiteral("/VELMOUS.HLP"));

    // Results show in a grid: button 8 is the selected one of its pair, the others rest.
    EXPECT_EQ(Generiche::ModoRisultati, 2);
    // cacheKey() is equal when two pixmaps share the same image data, so the test learns which
    // stock picture a button carries without comparing pixels. The selected button 8 has a picture
    // in both arrays, while button 9, at rest, has none in Toolbar1.
    EXPECT_EQ(main->Toolbar1[8]->Picture().cacheKey(), main->ImageToolbar2(2).cacheKey());
    EXPECT_EQ(main->Toolbar0[8]->Picture().cacheKey(), main->ImageToolbar1(9).cacheKey());
    EXPECT_TRUE(main->Toolbar1[9]->Picture().isNull());
    EXPECT_EQ(main->Toolbar0[0]->Picture().cacheKey(), main->ImageToolbar0(1).cacheKey());
    // A null pixmap has cache key 0, so two missing pictures would pass the comparison above; this
    // line rules that out.
    EXPECT_FALSE(main->Toolbar0[0]->Picture().isNull());
    EXPECT_EQ(main->Toolbar1[4]->toolTip(), QStringLiteral("Documents retrieval"));
    EXPECT_TRUE(script().shown().isEmpty());
}

// With a Rel. setting stored before the start, the splash still comes up but its notice label
// stays hidden. mostrato is checked first because avvisoVisibile would also be false if the splash
// had never appeared.
TEST_F(ProgrammaAvviato, TheFirstStartNoticeShowsOnlyAtTheFirstStart)
{
    imposta("Opzioni", "Rel.", QStringLiteral("2-32"));
    Splash splash;
    avvia();
    EXPECT_TRUE(splash.mostrato);
    EXPECT_FALSE(splash.avvisoVisibile);
}

// The damaged archive is an existing file with the right name and a content no database has, so
// the opening fails on what is in it and not for want of a file. The start must then go on: main
// window and explorer loaded, archive commands off, the way to the settings on.
TEST_F(ProgrammaAvviato, AnArchiveThatCannotBeOpenedLeavesTheArchiveMenusOffAndTheProgramRunning)
{
    const QString rotto = qEnvironmentVariable("VELMORA_DATA_HOME") + QStringLiteral("/rotto");
    ASSERT_TRUE(QDir().mkpath(rotto));
    QFile f(rotto + QStringLiteral("/velmora32.mdb"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no database");
    f.close();
    imposta("Database", "Master", rotto);
    imposta("Database", "Appo", rotto);
    // The answers are queued before avvia(), since both boxes come up inside it and nothing could
    // reply later.
    script().answerMsgBox(ui::vbOK); // the opening tells why it failed
    script().answerMsgBox(ui::vbOK); // the explorer has no folders to show

    MdiMain *main = avvia();

    EXPECT_TRUE(MainDb::DbArchivio.isNothing());
    EXPECT_TRUE(main->isVisible());
    // The last three are single commands that need the archive. They are switched off one by one,
    // because MnuUtility has to stay on for the settings.
    for (const char *m : {"MnuFile", "MnuMasterizzazione", "MnuMelvaris", "MnuGsDocumenti",
                          "MnuTabelle", "MnuImposta", "MnuSegnalibro", "MnuProgressivi",
                          "MnuAzzeraProtocolli", "MnuRicDizionario"})
        EXPECT_FALSE(voce(m)->isEnabled()) << m;
    // The settings form with the list of archives stays at hand.
    for (const char *m : {"MnuUtility", "MnuImpGenerali", "mnuhelp", "MnuScanner"})
        EXPECT_TRUE(voce(m)->isEnabled()) << m;
    EXPECT_NE(ui::Forms::loadedInstance<FrmExplorer>(), nullptr);

    // A toolbar button whose menu item is off does nothing.
    main->Toolbar1_Click(5);
    // The form is looked up by name, so its header is not needed here; null means that the click
    // made no history window.
    EXPECT_EQ(ui::Forms::find(QStringLiteral("FrmHistory")), nullptr);
    EXPECT_TRUE(main->Toolbar1[5]->Picture().isNull());
}

// The language comes from the desktop locale, set before avvia() because it must already be
// decided when the splash shows its first text. The checks follow it through the splash, the
// language base, the window title, the help file and Qt's own translations.
TEST_F(ProgrammaAvviato, AFirstStartOnAnItalianDesktopSpeaksItalianFromTheSplashOn)
{
    velmora::test::setDesktopLocale(QStringLiteral("it_IT.UTF-8"));
    Splash splash;

    MdiMain *main = avvia();

    EXPECT_EQ(splash.avviso, QStringLiteral("Attendere prego..."));
    EXPECT_EQ(splash.sottotitolo, QStringLiteral("Archiviazione Documenti e Immagini"));
    EXPECT_EQ(MainApi::BaseLingua, 0);
    // The title is compared to the last blank, and its spacing differs from the English one: none
    // after "Velmora", two after "Immagini".
    EXPECT_EQ(main->windowTitle(),
              QStringLiteral("Velmora- Archiviazione Documenti & Immagini  - MELVARIS  -"));
    EXPECT_EQ(App::HelpFile, velmora::test::programDir() + QStringLiteral("/VELMOIT.HLP"));
    // Qt's own buttons too.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("&Sì"));
}

// Starts the program twice, once for each language. The loop goes over kDidascalie and not over
// the menu tree, so a new menu item is covered once it has a row in that table.
TEST_F(ProgrammaAvviato, EveryMenuCaptionInBothLanguages)
{
    for (const bool italiano : {true, false}) {
        SCOPED_TRACE(italiano ? "Italian" : "English");
        // Lingua holds the language base as text, 0 for Italian and 5000 for English, the latter
        // with a leading blank that must not disturb the reading. It is written before avvia(),
        // which sets the captions.
        if (italiano)
            imposta("Opzioni", "Lingua", QStringLiteral("0"));
        else
            imposta("Opzioni", "Lingua", QStringLiteral(" 5000"));
        MdiMain *main = avvia();
        for (const Didascalia &d : kDidascalie) {
            QAction *a = voce(d.nome);
            ASSERT_NE(a, nullptr);
            // The & is part of the compared text, so a keyboard letter that moves counts as a
            // difference.
            EXPECT_EQ(a->text(), QString::fromUtf8(italiano ? d.italiano : d.inglese)) << d.nome;
        }
        EXPECT_EQ(main->Toolbar1[0]->toolTip(), QStringLiteral("Velmora Manager"));
        EXPECT_EQ(main->Toolbar1[7]->toolTip(), italiano ? QStringLiteral("Inserisci segnalibro")
                                                         : QStringLiteral("Specify new bookmark"));
        EXPECT_TRUE(main->Toolbar1[12]->toolTip().isEmpty());
        EXPECT_EQ(main->windowTitle(),
                  italiano ? QStringLiteral("Velmora- Archiviazione Documenti & Immagini  - "
                                            "MELVARIS  -")
                           : QStringLiteral("Velmora - Archival and retrieval documents and "
                                            "pictures - Melvaris"));
        // The bar shows the visible menus in the order of the tree.
        QStringList barra;
        // actions() returns the items in bar order, hidden ones too, so those are skipped. Names
        // and not captions are collected, which lets one expected list serve both languages.
        // PopUpDue is in it because the explorer is the active window after a start.
        for (QAction *a : main->menuBar()->actions())
            if (a->isVisible())
                barra << a->objectName();
        EXPECT_EQ(barra,
                  (QStringList{"MnuFile", "PopUpDue", "MnuScanner", "MnuGsDocumenti", "MnuTabelle",
                               "MnuMasterizzazione", "MnuUtility", "mnuhelp"}));
        // Never offered, in any language.
        EXPECT_FALSE(voce("MnuUpgrade")->isVisible());
        EXPECT_FALSE(voce("MnuOttimizza")->isVisible());
        EXPECT_EQ(voce("MnuEsci")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        EXPECT_EQ(voce("MnuRicDocumenti")->shortcut(), QKeySequence(QStringLiteral("F6")));
        // Discards the forms of this pass, so that the next avvia() builds everything anew in the
        // other language. main and the actions from voce() belong to this pass and must not be
        // used after this line.
        ui::Forms::reset();
    }
}

// The first half triggers the help command and looks at the call it makes. The second sets the
// language base by hand and lets ImpostaHelp() choose the file, which spares a new start for each
// language.
TEST_F(ProgrammaAvviato, TheHelpFileFollowsTheLanguageAndTheHelpCommandShowsItsContents)
{
    MdiMain *main = avvia();
    script().expectHelp();
    voce("mnuHelp2")->trigger();
    EXPECT_EQ(script().last().kind, velmora::test::DialogKind::Help);
    EXPECT_EQ(script().last().text, velmora::test::programDir() + QStringLiteral("/VELMOUS.HLP"));
    EXPECT_EQ(script().last().helpCommand, ui::cdlHelpContents);

    // Each row pairs a language base with the end of the path that ImpostaHelp() must put in
    // App::HelpFile: 10000 has to give programDir() followed by "/VELMOFR.HLP".
    const struct {
        int lingua;
        const char *file;
    } casi[] = {{0, "/VELMOIT.HLP"},
                {10000, "/VELMOFR.HLP"},
                {15000, "/VELMOTE.HLP"},
                {20000, "/VELMOSP.HLP"},
                {7, ""}};
    for (const auto &c : casi) {
        MainApi::BaseLingua = c.lingua;
        main->ImpostaHelp();
        EXPECT_EQ(App::HelpFile, velmora::test::programDir() + QLatin1String(c.file)) << c.lingua;
    }
}

// The explorer's pointer is kept from before the question and compared afterwards, which tells a
// window that stayed from one that was closed and made again.
TEST_F(ProgrammaAvviato, AnsweringNoToTheExitQuestionKeepsEveryWindowAsItWas)
{
    MdiMain *main = avvia();
    FrmExplorer *explorer = ui::Forms::loadedInstance<FrmExplorer>();
    ASSERT_NE(explorer, nullptr);
    // The box opens inside trigger(), so the reply has to be waiting for it.
    script().answerMsgBox(ui::vbNo);
    voce("MnuEsci")->trigger();
    EXPECT_EQ(script().last().text, QStringLiteral("Do you want to exit from Velmora?"));
    EXPECT_EQ(script().last().buttons, ui::vbQuestion + ui::vbYesNo);
    EXPECT_EQ(script().last().title, QStringLiteral("Velmora"));
    EXPECT_TRUE(main->isLoaded());
    // The question comes before any window unloads: the explorer is still there.
    EXPECT_EQ(ui::Forms::loadedInstance<FrmExplorer>(), explorer);
    EXPECT_TRUE(explorer->isLoaded());
    EXPECT_FALSE(MainDb::DbArchivio.isNothing());
}

// The exit ends the process, so it runs in a child made by EXPECT_EXIT while the parent stays to
// check. What the child changes in memory is lost to the parent; the checks afterwards therefore
// look at what outlives a process, the stored settings and the files.
TEST_F(ProgrammaAvviato, AnsweringYesSavesTheRecentDocumentsRemovesTheTemporaryCopiesAndEnds)
{
    // The fast style forks at EXPECT_EXIT, so the child carries on with the started program and
    // the two recent documents. The threadsafe style would run the test again from its beginning
    // in a new process.
    GTEST_FLAG_SET(death_test_style, "fast");
    avvia();
    const QString privata = MainDb::CartellaPrivata();
    QFile copia(privata + QStringLiteral("/$$$$1234.pdf"));
    // QFile creates the file but no folder, so success here also shows that the private folder
    // exists after the start.
    ASSERT_TRUE(copia.open(QIODevice::WriteOnly));
    copia.close();
    // 41 goes in first and 42 second, so the newest, 42, is expected under key 0 and 41 under key
    // 1.
    Generiche::GestisciMru(QStringLiteral("I"), 41);
    Generiche::GestisciMru(QStringLiteral("I"), 42);

    // The reply is queued inside the block, so the child's script holds it and the parent is not
    // left with an unused answer.
    EXPECT_EXIT(
        {
            script().answerMsgBox(ui::vbYes);
            main_->MnuEsci_Click();
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(registry::getSetting(QStringLiteral("MRU"), QStringLiteral("0")),
              QStringLiteral("42"));
    EXPECT_EQ(registry::getSetting(QStringLiteral("MRU"), QStringLiteral("1")),
              QStringLiteral("41"));
    EXPECT_FALSE(QFile::exists(copia.fileName()));
    EXPECT_FALSE(QDir(privata).exists());
}
