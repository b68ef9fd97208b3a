// The windows of velmora32 as their callers open them; see Finestre.h.
#include "tools/shots/Finestre.h"
#include "access/FrmAvvisa.h"
#include "access/FrmCambioDev.h"
#include "access/FrmGsDocum.h"
#include "access/FrmHistory.h"
#include "access/FrmIndexTime.h"
#include "access/FrmPercorso.h"
#include "access/FrmSelUnita.h"
#include "access/Generiche.h"
#include "access/MainApi.h"
#include "access/PassWord.h"
#include "access/Stampante.h"
#include "catalogue/FrmAutori.h"
#include "catalogue/FrmBookMark.h"
#include "catalogue/FrmCartelle.h"
#include "catalogue/FrmDevice.h"
#include "catalogue/FrmOpzRicerca.h"
#include "catalogue/FrmSCartella.h"
#include "catalogue/FrmTBookM.h"
#include "catalogue/FrmTipoDoc.h"
#include "catalogue/FrmgsAutori.h"
#include "catalogue/FrmgsCartella.h"
#include "catalogue/FrmgsTipoDoc.h"
#include "common/FinestreAperte.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "database/ArchivioServer.h"
#include "database/ElencoArchivi.h"
#include "database/MainDb.h"
#include "explorer/FrmCerca.h"
#include "explorer/FrmExplorer.h"
#include "explorer/FrmFiltro.h"
#include "explorer/FrmPreview.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/FRMVWTESTO.h"
#include "imaging/FrmPalette.h"
#include "imaging/FrmStampa.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmSavePicture.h"
#include "imaging/frmToolbar.h"
#include "intake/FrmAcqEsterno.h"
#include "intake/FrmStory.h"
#include "intake/WizardScanner.h"
#include "intake/frmMultiScan.h"
#include "intake/frmWizardPopup.h"
#include "platform/db/Servers.h"
#include "platform/image/ImageControl.h"
#include "platform/image/PcxWriter.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"
#include "platform/ui/Screen.h"
#include "printouts/FrmInput.h"
#include "printouts/FrmOpzStampa.h"
#include "printouts/FrmPraxo.h"
#include "printouts/FrmTOpz.h"
#include "printouts/FrmTrova.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/FrmNumerazione.h"
#include "protocol/ModDatiAgg.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmOpzVis.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/FrmTxtEsteso.h"
#include "search/ModQuery.h"
#include "search/frmCriterio.h"
#include "shell/ArchivioPredefinito.h"
#include "shell/FrmArchivioServer.h"
#include "shell/FrmDialogScegli.h"
#include "shell/FrmDirectory.h"
#include "shell/FrmEstens.h"
#include "shell/FrmImpostazioni.h"
#include "shell/FrmLDir.h"
#include "shell/FrmLogo.h"
#include "shell/FrmStatus.h"
#include "shell/Generiche.h"
#include "shell/MdiMain.h"
#include "shell/frmAbout.h"
#include "shell/frmLingua.h"
#include "shell/frmPostit.h"
#include "shell/frminfo.h"
#include "tools/shots/Pictures.h"
#include "tools/wizard/FrmWizardMaster.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include "platform/ui/QtDialogs.h"
#include "printouts/FrmTOpz.h"
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>

namespace shots
{

namespace
{

// A picture of 420 x 300 at `bits` (8: a palette of 256 colours) in the temporary folder.
QString immagineProva(int bits)
{
    QImage img(420, 300, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y,
                         qRgb(x * 255 / 419, y * 255 / 299, (x / 30 + y / 30) % 2 ? 220 : 60));
    image::ImageControl c;
    c.SetBitmap(image::ImageBitmap{img, 24});
    if (bits == 8)
        c.ColorRes(8, 2, 0, 256);
    const QString f = QDir::temp().filePath(QStringLiteral("shots-%1.tif").arg(bits));
    QFile::remove(f);
    c.Save(f, 3, bits, 0);
    return f;
}

template <class T> ui::FormBase *load()
{
    return ui::Forms::instance<T>();
}

// Every document grouped by the default levels in result table `n`, as a search in tree mode
// shows it.
FrmQueryTv *alberoRisultati(int n)
{
    const QString tabella = QStringLiteral("Temp%1").arg(n);
    MainDb::DbAppoggio.Execute(
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (coddocumento LONG NOT "
                       "NULL PRIMARY KEY, Hits LONG)")
            .arg(tabella));
    MainDb::DbAppoggio.Execute(
        QStringLiteral(
            "INSERT OR IGNORE INTO %1 (coddocumento) SELECT coddocumento FROM Tdocumenti")
            .arg(tabella));
    // Counted, as the search counts its tables, so that later tables take other names.
    ModQuery::ContatoreTemp = std::max<std::int16_t>(ModQuery::ContatoreTemp, std::int16_t(n));
    auto *f = ui::Forms::create<FrmQueryTv>();
    f->numero = QString::number(n);
    f->temp = tabella;
    f->TotRec = ModQuery::ContaRecord(tabella);
    f->AttivaForm();
    f->Tree->expandAll();
    f->Move(f->Left(), 0);
    f->MisuraIniziale();
    return f;
}

// The explorer with the archive's first folder clicked, in view mode `modo`.
ui::FormBase *explorerInVista(int modo)
{
    auto *f = ui::Forms::instance<FrmExplorer>();
    for (int i = 0;
         f->TreeView1->topLevelItemCount() > 0 && i < f->TreeView1->topLevelItem(0)->childCount();
         ++i) {
        QTreeWidgetItem *nodo = f->TreeView1->topLevelItem(0)->child(i);
        if (!nodo->text(0).trimmed().startsWith(QLatin1String("DEFAULT"))) {
            f->TreeView1_NodeClick(nodo);
            break;
        }
    }
    f->CambiaVista(modo);
    return f;
}

// The scanning wizard on page `pagina`: automatic storage, so the formats page shows, with the
// JPEG quality of 256 colours.
std::function<ui::FormBase *()> procedura(int pagina)
{
    return [pagina] {
        auto *w = ui::Forms::instance<WizardScanner>();
        w->optMemorizzazione[1]->click();
        w->Opt256Col[3]->click();
        for (int i = 0; i < pagina; ++i)
            w->cmdAvanti->click();
        return w;
    };
}

// The scan editor on a DCX file of three pages made for it.
ui::FormBase *editorScansione()
{
    const QString file = common::dataHome() + QStringLiteral("/00000042.DCX");
    QList<QByteArray> pagine;
    for (int i = 0; i < 3; ++i) {
        image::ImageBitmap b = image::blankBitmap(400, 560, 24);
        b.image.fill(QColor(240, 240 - 40 * i, 220));
        pagine << image::encodePcx(b);
    }
    QFile f(file);
    if (f.open(QIODevice::WriteOnly))
        f.write(image::buildDcx(pagine));
    f.close();
    LEAD::FileScansione = file;
    LEAD::ScansioneSingola = false;
    return ui::Forms::instance<frmMultiScan>();
}

// The search dialog on one of its tabs.
std::function<ui::FormBase *()> ricercaSuScheda(int scheda)
{
    return [scheda] {
        auto *f = ui::Forms::instance<FrmRicDoc>();
        f->SSTab1->setCurrentIndex(scheda);
        return f;
    };
}

// The register window, as the explorer opens it on the archive's three documents with the
// register on, on its tab `scheda`: the first document shown; two documents chosen for a run
// that numbers them and writes their additional data; the range printout.
std::function<ui::FormBase *()> registroSuScheda(int scheda)
{
    return [scheda]() -> ui::FormBase * {
        ModDatiAgg::ProtocolloAttivo = true;
        ModDatiAgg::TipoNumerazione = 1;
        QTreeWidget elenco;
        for (int codice = 1; codice <= 3; ++codice) {
            auto *voce = new QTreeWidgetItem(&elenco);
            voce->setData(0, Qt::UserRole, QStringLiteral("D%1").arg(codice));
            voce->setSelected(true);
        }
        ModDatiAgg::ApriDatiAggiuntivi(&elenco, QStringLiteral("F"), QStringLiteral("1"), 0);
        auto *f = ui::Forms::loadedInstance<FrmDatiAggiuntivi>();
        if (!f)
            return nullptr;
        f->SSTab1->setCurrentIndex(scheda);
        if (scheda == 0 && f->ListView1->topLevelItemCount() > 0) {
            f->ListView1->setCurrentItem(f->ListView1->topLevelItem(0));
            f->VediDocumento();
        } else if (scheda == 1) {
            for (int i = 0; i < 2 && i < f->Lista->topLevelItemCount(); ++i)
                f->Lista->topLevelItem(i)->setSelected(true);
            f->CmdAggiungi_Click();
            f->ChkValorizza->setChecked(true);
            f->ChkAltri->setChecked(true);
        } else if (scheda == 2) {
            f->OptStampa[2]->setChecked(true);
        }
        return f;
    };
}

// The document information dialog on the first sample document, on its tab `scheda`.
std::function<ui::FormBase *()> documentoSuScheda(int scheda)
{
    return [scheda] {
        auto *f = ui::Forms::instance<FrmGsDocum>();
        f->PrendiDocum(1);
        f->Tab->setCurrentIndex(scheda);
        return f;
    };
}

// The settings form on its page `n`.
// The mastering wizard on page `n` (0 to 3), with images chosen (page 4 then offers no mode 2)
// or, from `dischi`, discs in an optical drive; with `vuota` no folder is typed yet.
std::function<ui::FormBase *()> wizardPage(int n, bool dischi = false, bool vuota = false)
{
    return [n, dischi, vuota] {
        FrmWizardMaster::ImpostaUnitaOttiche({QStringLiteral("/dev/sr0")});
        auto *f = ui::Forms::instance<FrmWizardMaster>();
        (dischi ? f->OptDischi : n == 3 ? f->OptImmagini : f->OptCartelle)->setChecked(true);
        f->TxtDestinazione->setText(vuota ? QString() : QStringLiteral("/media/archivio/DVD"));
        f->MostraPagina(n);
        return f;
    };
}

std::function<ui::FormBase *()> settingsPage(int n)
{
    return [n] {
        auto *f = ui::Forms::instance<FrmImpostazioni>();
        f->TabOpzioni->setCurrentIndex(n);
        return f;
    };
}

const Window kWindows[] = {
    {"MdiMain", load<MdiMain>}, // the one the start-up loaded
    {"FrmExplorer", load<FrmExplorer>},
    {"FrmExplorer.Icone", [] { return explorerInVista(0); }},
    {"FrmExplorer.IconePiccole", [] { return explorerInVista(1); }},
    {"FrmExplorer.Elenco", [] { return explorerInVista(2); }},
    {"FrmExplorer.Dettagli", [] { return explorerInVista(3); }},
    {"FrmExplorer.Miniature", [] { return explorerInVista(99); }},
    {"FrmFiltro", load<FrmFiltro>},
    {"FrmCerca", load<FrmCerca>},
    {"FrmPreview",
     [] {
         auto *f = ui::Forms::instance<FrmPreview>();
         QImage img(170, 220, QImage::Format_RGB32);
         img.fill(QColor(40, 90, 160));
         const QString file = QDir::temp().filePath(QStringLiteral("shots-preview.png"));
         img.save(file);
         f->MostraFile(file);
         return f;
     }},
    {"FrmLogo",
     [] {
         // As at a first start.
         auto *f = ui::Forms::instance<FrmLogo>();
         f->PG1->setValue(30);
         f->lblPrimaVolta->setText(MainApi::Testo(939));
         f->lblPrimaVolta->show();
         return f;
     }},
    {"frmAbout", load<frmAbout>},
    {"frmLingua", load<frmLingua>},
    {"FrmHistory",
     [] {
         auto *f = ui::Forms::instance<FrmHistory>();
         f->AttivaForm();
         return f;
     }},
    {"FrmDialogScegli",
     [] {
         auto *f = ui::Forms::instance<FrmDialogScegli>();
         f->setCaption(ui::ProductName);
         f->LblMessaggio->setText(MainApi::Testo(1042));
         return f;
     }},
    {"FrmStatus",
     [] {
         auto *f = ui::Forms::instance<FrmStatus>();
         f->Pbar->setValue(40);
         return f;
     }},
    // The mastering run's progress window while an outside program runs.
    {"FrmStatus",
     [] {
         auto *f = ui::Forms::instance<FrmStatus>();
         f->setCaption(MainApi::Testo(476));
         f->Pbar->setRange(0, 0);
         return f;
     },
     "masterizzazione"},
    {"FrmWizardMaster", wizardPage(0)},
    {"FrmWizardMaster", wizardPage(1), "2"},
    {"FrmWizardMaster", wizardPage(1, false, true), "2-vuota"},
    {"FrmWizardMaster", wizardPage(1, true), "2-dischi"},
    {"FrmWizardMaster", wizardPage(2), "3"},
    {"FrmWizardMaster", wizardPage(3), "4"},
    {"frminfo",
     [] {
         auto *f = ui::Forms::instance<frminfo>();
         f->lblInformazioni->setText(MainApi::Testo(893));
         return f;
     }},
    {"Attesa",
     [] {
         auto *f = ui::Forms::instance<Attesa>();
         f->setCaption(MainApi::Testo(521));
         f->LblDescrizione->setText(MainApi::Testo(523));
         return f;
     }},
    {"FrmDirectory",
     [] {
         auto *f = ui::Forms::instance<FrmDirectory>();
         f->TxtPathIni->setText(MainDb::CartellaDati);
         return f;
     }},
    {"FrmTBookM", load<FrmTBookM>},
    {"FrmImpostazioni", load<FrmImpostazioni>},
    {"FrmImpostazioni", settingsPage(2), "2"},
    {"FrmImpostazioni", settingsPage(3), "3"},
    {"FrmImpostazioni", settingsPage(5), "5"},
    {"FrmImpostazioni", settingsPage(6), "6"},
    {"FrmImpostazioni",
     [] {
         // The register just switched on by the user: a kind of numbering is chosen with it.
         auto *f = ui::Forms::instance<FrmImpostazioni>();
         f->TabOpzioni->setCurrentIndex(6);
         if (!f->ChkAttivaProtocollo->isChecked())
             f->ChkAttivaProtocollo->click();
         return f;
     },
     "6-acceso"},
    {"FrmImpostazioni",
     [] {
         // An archive on a server in the list, beside the folder archives.
         const QString cartella = MainDb::CartellaDati + QStringLiteral("/../ufficio");
         QDir().mkpath(cartella);
         db::WriteServerLink(cartella + QStringLiteral("/velmora32.mdb"),
                             QStringLiteral("PGSQL;HOST=db.ufficio.lan;PORT=5432;"
                                            "DATABASE=archivio;USER=segreteria"));
         if (MainApi2::SlotDiCartella(QDir::cleanPath(cartella)) == 0)
             MainApi2::RegistraSlot(MainApi2::SlotLibero(), QDir::cleanPath(cartella),
                                    QStringLiteral("Ufficio"), QStringLiteral("1"));
         return ui::Forms::instance<FrmImpostazioni>();
     },
     "server"},
    {"frmPostit",
     [] {
         // The note the settings' archive list shows on an archive.
         return frmPostit::Mostra(QStringLiteral("Ufficio"),
                                  MainApi::Testo(231) + QStringLiteral(" Ufficio\n\n") +
                                      MainApi::Testo(470) + QLatin1Char(' ') + MainDb::CartellaDati,
                                  QPoint(200, 200));
     }},
    {"FrmArchivioServer",
     [] {
         auto *f = ui::Forms::instance<FrmArchivioServer>();
         f->MostraCartella(true);
         f->TxtHost->setText(QStringLiteral("db.ufficio.lan"));
         f->TxtDatabase->setText(QStringLiteral("archivio"));
         f->TxtUtente->setText(QStringLiteral("segreteria"));
         f->TxtCartella->setText(QStringLiteral("/srv/condivisa/archivio"));
         return f;
     }},
    {"FrmArchivioServer",
     [] {
         auto *f = ui::Forms::instance<FrmArchivioServer>();
         f->MostraCartella(false);
         f->TxtHost->setText(QStringLiteral("db.ufficio.lan"));
         f->TxtDatabase->setText(QStringLiteral("archivio"));
         return f;
     },
     "sposta"},
    {"FrmEstens", load<FrmEstens>},
    {"FrmLDir",
     [] {
         auto *f = ui::Forms::instance<FrmLDir>();
         f->ImpostaCartella(MainDb::CartellaDati);
         return f;
     }},
    {"FrmRicDoc", ricercaSuScheda(0), "0"},
    {"FrmRicDoc", ricercaSuScheda(1), "1"},
    {"FrmRicDoc", ricercaSuScheda(2), "2"},
    {"FrmRicDoc", ricercaSuScheda(3), "3"},
    {"FrmRicDoc",
     [] {
         // The full-text tab in the advanced mode, with a criterion the wizard handed back.
         auto *f = ui::Forms::instance<FrmRicDoc>();
         f->SSTab1->setCurrentIndex(3);
         f->TxtfullText[0]->setText(QStringLiteral("Zanardi"));
         f->CmbAvanzata_Click();
         f->RiceviCriterio(QStringLiteral("\"Zanardi\" & [Bergamo Brescia :20] | Zan* "));
         return f;
     },
     "3-avanzata"},
    {"frmCriterio",
     [] {
         auto *f = ui::Forms::instance<frmCriterio>();
         f->txtCriterio->setPlainText(QStringLiteral("\"Zanardi\" & [Bergamo Brescia :20] "));
         f->txtFrase->setText(QStringLiteral("Bergamo Brescia"));
         f->cmdProximity->setChecked(true);
         f->cmdSaltare->setChecked(true);
         return f;
     }},
    {"FrmGrid",
     [] {
         // A result of every document, as the search leaves one in the work database.
         MainDb::DbAppoggio.Execute(
             QStringLiteral("CREATE TABLE IF NOT EXISTS Temp1 (coddocumento LONG NOT NULL "
                            "PRIMARY KEY, Hits LONG)"));
         MainDb::DbAppoggio.Execute(QStringLiteral(
             "INSERT OR IGNORE INTO Temp1 (coddocumento) SELECT coddocumento FROM Tdocumenti"));
         // Counted, as the search counts its tables, so that later tables take other names.
         ModQuery::ContatoreTemp = std::max<std::int16_t>(ModQuery::ContatoreTemp, 1);
         auto *f = ui::Forms::create<FrmGrid>();
         f->numero = QStringLiteral("1");
         f->temp = QStringLiteral("Temp1");
         f->AttivaForm(ModQuery::ContaRecord(QStringLiteral("Temp1")));
         f->Move(f->Left(), 0);
         f->MisuraIniziale();
         return f;
     }},
    {"FrmTxtEsteso",
     [] {
         auto *f = ui::Forms::instance<FrmTxtEsteso>();
         f->TxtCommento->setPlainText(QStringLiteral("Manutenzione impianto, pagata con bonifico"));
         return f;
     }},
    {"FrmOpzVis", load<FrmOpzVis>},
    {"FrmQueryTv", [] { return alberoRisultati(2); }},
    {"FrmQueryTv",
     [] {
         // A second search's tree while the first one's is open.
         alberoRisultati(4)->Show();
         return alberoRisultati(5);
     },
     "seconda", true},
    {"FrmQueryTv",
     [] {
         // The pre-mastering list, every document on it, as its menu entry shows it.
         MainDb::DbAppoggio.Execute(QStringLiteral(
             "INSERT INTO EXPORT (coddocumento) SELECT coddocumento FROM Tdocumenti WHERE "
             "coddocumento NOT IN (SELECT coddocumento FROM EXPORT)"));
         const auto modo = Generiche::ModoRisultati;
         Generiche::ModoRisultati = 3;
         ModQuery::MostraTutti();
         Generiche::ModoRisultati = modo;
         const QList<ui::FormBase *> alberi = ui::Forms::findAll(QStringLiteral("FrmQueryTv"));
         auto *f = alberi.isEmpty() ? nullptr : static_cast<FrmQueryTv *>(alberi.last());
         if (f)
             f->Tree->expandAll();
         return f;
     },
     "cd"},
    {"FrmGsDocum", documentoSuScheda(0), "0"},
    {"FrmGsDocum", documentoSuScheda(1), "1"},
    {"FrmGsDocum", documentoSuScheda(2), "2"},
    {"FrmSelUnita",
     [] {
         auto *f = ui::Forms::instance<FrmSelUnita>();
         f->setCaption(f->Caption() + QStringLiteral(": Disco locale"));
         f->LstLocale->addItems(
             {QStringLiteral("/media/20190312"), QStringLiteral("/media/20200115")});
         f->LstLocale->setCurrentIndex(0);
         f->LstRete->addItem(QStringLiteral("/mnt/nas  //nas/Documenti"));
         f->LstRete->setCurrentIndex(0);
         f->OptUnita_Click(0);
         f->LblTitolo->setText(QStringLiteral("Fattura 12/2024"));
         return f;
     }},
    {"FrmPercorso",
     [] {
         auto *f = ui::Forms::instance<FrmPercorso>();
         f->LblDocumento->setText(QStringLiteral("/media/20190312/Documenti/Fattura-12.txt"));
         f->LblDsUnita->setText(QStringLiteral("/media/20190312"));
         f->LblDescrizione->setText(QStringLiteral("Disco locale"));
         f->LblDsLabel->setText(QStringLiteral("20190312"));
         f->LblDsTipoDrv->setText(QStringLiteral("CD"));
         f->LblWarning->setText(MainApi::Testo(333) + QLatin1Char('\n') + MainApi::Testo(715) +
                                QStringLiteral("/media/20190312") + MainApi::Testo(716) +
                                QLatin1Char('\n') + MainApi::Testo(717));
         return f;
     }},
    {"FrmCambioDev",
     [] {
         auto *f = ui::Forms::instance<FrmCambioDev>();
         f->LblDsUnita[0]->setText(QStringLiteral("/mnt/20190312"));
         f->LblDsLabel[0]->setText(QStringLiteral("20190312"));
         f->LblDsTipoDrv[0]->setText(QStringLiteral("FI"));
         f->LblDsUnita[1]->setText(QStringLiteral("/media/20190312"));
         f->LblDsLabel[1]->setText(QStringLiteral("20190312"));
         f->LblDsTipoDrv[1]->setText(QStringLiteral("RE"));
         return f;
     }},
    {"FrmCartelle",
     [] {
         auto *f = ui::Forms::instance<FrmCartelle>();
         f->AttivaForm();
         return f;
     }},
    {"FrmAutori",
     [] {
         auto *f = ui::Forms::instance<FrmAutori>();
         f->AttivaForm();
         return f;
     }},
    {"FrmTipoDoc",
     [] {
         auto *f = ui::Forms::instance<FrmTipoDoc>();
         f->AttivaForm();
         return f;
     }},
    {"FrmDevice",
     [] {
         auto *f = ui::Forms::instance<FrmDevice>();
         f->AttivaForm();
         return f;
     }},
    {"FrmNumerazione",
     [] {
         auto *f = ui::Forms::instance<FrmNumerazione>();
         f->Ret_Protocollo = 42;
         // The counters are open while the dialog proposes, as a numbered batch holds them.
         ModDatiAgg::ContatoriProtocollo contatori;
         f->Controlla();
         return f;
     }},
    {"FrmDatiAggiuntivi", registroSuScheda(0)},
    {"FrmDatiAggiuntivi.Automatico", registroSuScheda(1)},
    {"FrmDatiAggiuntivi.Stampe", registroSuScheda(2)},
    {"FrmOpzRicerca",
     [] {
         auto *f = ui::Forms::instance<FrmOpzRicerca>();
         f->CmbRicerca->addItem(MainApi::Testo(463));
         return f;
     }},
    {"FrmgsCartella",
     [] {
         auto *f = ui::Forms::instance<FrmgsCartella>();
         f->setCaption(MainApi::Testo(438));
         f->Azione("A", "", "", " ");
         return f;
     }},
    {"FrmgsAutori",
     [] {
         auto *f = ui::Forms::instance<FrmgsAutori>();
         f->setCaption(MainApi::Testo(661));
         f->Azione("V", 0, "");
         return f;
     }},
    {"FrmgsTipoDoc",
     [] {
         auto *f = ui::Forms::instance<FrmgsTipoDoc>();
         f->setCaption(MainApi::Testo(662));
         f->Azione("V", 0, "");
         return f;
     }},
    {"FrmSCartella",
     [] {
         auto *f = ui::Forms::instance<FrmSCartella>();
         f->AttivaForm();
         return f;
     }},
    {"FrmBookMark",
     [] {
         auto *f = ui::Forms::instance<FrmBookMark>();
         f->AttivaForm();
         return f;
     }},
    {"Viewer",
     [] {
         // A page of a file of two, with the status bar and the lens on.
         QImage img(420, 300, QImage::Format_RGB32);
         for (int y = 0; y < img.height(); ++y)
             for (int x = 0; x < img.width(); ++x)
                 img.setPixel(x, y,
                              qRgb(x * 255 / 419, y * 255 / 299, (x / 30 + y / 30) % 2 ? 220 : 60));
         image::ImageControl c;
         c.SetBitmap(image::ImageBitmap{img, 24});
         // A folder of this process's own: the Italian and English runs, and the screenshot
         // tool, may make this window at the same time, and one must not remove the other's file.
         const QString cartella = QDir::temp().filePath(
             QStringLiteral("shots-viewer-%1").arg(QCoreApplication::applicationPid()));
         QDir().mkpath(cartella);
         const QString f = QDir(cartella).filePath(QStringLiteral("shots-viewer.tif"));
         QFile::remove(f);
         c.Save(f, 3, 24, 0, true);
         c.Save(f, 3, 24, 0, true);
         LEAD::MostraBarraStato = true;
         LEAD::AggiornaBarraStato();
         long pagina = 1;
         LEAD::ApriImmagine(QStringLiteral("shots-viewer.tif"), f, 2, pagina);
         LEAD::AttivaLente(true);
         return static_cast<ui::FormBase *>(LEAD::FinestraAttiva());
     }},
    {"Viewer",
     [] {
         // A small picture, opened as the explorer opens it for editing.
         const QString cartella = QDir::temp().filePath(
             QStringLiteral("shots-piccola-%1").arg(QCoreApplication::applicationPid()));
         QDir().mkpath(cartella);
         const QString f = QDir(cartella).filePath(QStringLiteral("img-0042.png"));
         QImage img(128, 150, QImage::Format_RGB32);
         img.fill(QColor(40, 90, 160));
         image::ImageControl c;
         c.SetBitmap(image::ImageBitmap{img, 24});
         c.Save(f, 75, 24, 0);
         long pagina = 1;
         LEAD::ApriImmagine(QStringLiteral("img-0042"), f, 1, pagina);
         return static_cast<ui::FormBase *>(LEAD::FinestraAttiva());
     },
     "piccola", true},
    {"OpenOpts",
     [] {
         auto *f = ui::Forms::instance<OpenOpts>();
         f->InitTheForm(QString(), false);
         return f;
     }},
    {"GetValue",
     [] {
         auto *f = ui::Forms::instance<GetValue>();
         f->InitTheForm(MainApi::Testo(707), MainApi::Testo(708), 3600, -3600, 0, 50, 10, true);
         return f;
     }},
    {"GetFilter",
     [] {
         auto *f = ui::Forms::instance<GetFilter>();
         f->InitTheForm(QStringLiteral("Shear"), MainApi::Testo(737));
         return f;
     }},
    {"Resize",
     [] {
         auto *f = ui::Forms::instance<Resize>();
         f->Dimensioni(1000, 500);
         f->InitTheForm(0);
         return f;
     }},
    {"ColorRes",
     [] {
         auto *f = ui::Forms::instance<ColorRes>();
         f->Prepara(24, 75);
         return f;
     }},
    {"frmToolbar",
     [] {
         // The palette over an image window, as the image menu shows it.
         long pagina = 1;
         LEAD::ApriImmagine(QStringLiteral("palette.png"), immagineProva(8), 1, pagina);
         MainApi::MostraBarraImmagine();
         return static_cast<ui::FormBase *>(ui::Forms::loadedInstance<frmToolbar>());
     }},
    {"FRMVWTESTO",
     [] {
         LEAD::TestoAnnotazione = QStringLiteral("Visto, si approva");
         return load<FRMVWTESTO>();
     }},
    {"FrmPalette",
     [] {
         long pagina = 1;
         LEAD::ApriImmagine(QStringLiteral("palette.png"), immagineProva(8), 1, pagina);
         auto *f = ui::Forms::instance<FrmPalette>();
         f->Form_MouseMove(3 * ui::toPixels(240) + 2, 2 * ui::toPixels(240) + 2);
         return static_cast<ui::FormBase *>(f);
     }},
    {"frmSavePicture",
     [] {
         auto *f = ui::Forms::instance<frmSavePicture>();
         f->InitTheForm(0, false);
         f->Reimposta(23);
         return static_cast<ui::FormBase *>(f);
     }},
    {"frmSavePicture",
     [] {
         auto *f = ui::Forms::instance<frmSavePicture>();
         f->InitTheForm(0, false);
         f->Reimposta(29);
         return static_cast<ui::FormBase *>(f);
     },
     "ccitt"},
    {"FrmStampa",
     [] {
         long pagina = 1;
         LEAD::ApriImmagine(QStringLiteral("stampa.png"), immagineProva(24), 1, pagina);
         auto *f = ui::Forms::instance<FrmStampa>();
         f->frmstampaopzione->click();
         return static_cast<ui::FormBase *>(f);
     }},
    {"WizardScanner", procedura(0), "0"},
    {"WizardScanner", procedura(1), "1"},
    {"WizardScanner", procedura(2), "2"},
    {"WizardScanner", procedura(3), "3"},
    {"WizardScanner", procedura(4), "4"},
    {"WizardScanner", procedura(5), "5"},
    {"frmWizardPopup",
     [] {
         auto *p = ui::Forms::instance<frmWizardPopup>();
         p->lblRiepilogo1->setText(MainApi::Testo(969));
         p->lblRiepilogo3->setText(MainApi::Testo(979));
         p->MostraPercorso(common::dataHome() + QLatin1Char('/'));
         p->lblPagine->setText(MainApi::Testo(981) + QStringLiteral("  2"));
         p->lbPagine2->setText(MainApi::Testo(978) + QStringLiteral("  3"));
         p->LblPercent->setText(QStringLiteral(" 40%"));
         p->StayOnTop();
         return p;
     }},
    {"FrmAcqEsterno",
     [] {
         auto *f = ui::Forms::instance<FrmAcqEsterno>();
         f->TxtPercorso->setText(common::dataHome() + QStringLiteral("/Documenti/verbale.txt"));
         f->ImpostaKey();
         f->TxtTitolo->setText(QStringLiteral("Verbale di consegna"));
         f->TxtCartella->setText(QStringLiteral("Contratti"));
         f->TxtSCartella->setText(QStringLiteral("Affitti"));
         f->TxtAutore->setText(QStringLiteral("Rossi"));
         f->TxtTipoDocumento->setText(QStringLiteral("txt"));
         f->TxtCommento->setPlainText(QStringLiteral("Consegna delle chiavi dell'appartamento."));
         return f;
     }},
    {"FrmStory",
     [] {
         auto *f = ui::Forms::instance<FrmStory>();
         f->InsInTree(QStringLiteral("Contratti"), QStringLiteral("7"), QStringLiteral("Affitti"),
                      12, QStringLiteral("txt"), 3, QStringLiteral("Verbale di consegna"), 101);
         f->InsInTree(QStringLiteral("DEFAULT"), QStringLiteral("0"), QStringLiteral("DEFAULT"), 0,
                      QStringLiteral("DEFAULT"), 0, QStringLiteral("Lettera"), 102);
         f->MostraInAlto();
         return f;
     }},
    {"frmMultiScan", editorScansione},
    {"FrmPraxo", load<FrmPraxo>},
    {"FrmAvvisa", load<FrmAvvisa>},
    {"PassWord",
     [] {
         auto *f = ui::Forms::instance<PassWord>();
         f->LblVerificaPassword->hide();
         f->TxtVerifica->hide();
         return f;
     }},
    {"FrmIndexTime",
     [] {
         MainApi2::ApriAvanzamento(MainDb::CartellaDati +
                                       QStringLiteral("/lettere/offerta 2024.pdf"),
                                   MainApi::Testo(644));
         return ui::Forms::loadedInstance<FrmIndexTime>();
     }},
    {"frmBigFoot",
     [] {
         // The full-text indexing's report of documents it could not index.
         const QString file = common::temporaryFolder() + QStringLiteral("/Noindicizzati");
         QFile rapporto(file);
         if (rapporto.open(QIODevice::WriteOnly))
             rapporto.write((QStringLiteral("Collegamento a Contratto") + MainApi::Testo(941) +
                             QStringLiteral("\r\nVerbale di assemblea ") + MainApi::Testo(811) +
                             QStringLiteral("\r\n"))
                                .toUtf8());
         rapporto.close();
         FrmExplorer::MostraRapportoIndicizzazione(file);
         const QList<ui::FormBase *> visori = ui::Forms::findAll(QStringLiteral("frmBigFoot"));
         return visori.isEmpty() ? nullptr : visori.last();
     },
     "indice"},
    {"frmBigFoot",
     [] {
         auto *f = ui::Forms::create<frmBigFoot>();
         f->TxtFile->setPlainText(QStringLiteral("LIBRO GIORNALE 1998\n\n  01/01/1998  Apertura"));
         f->Show();
         ui::Forms::instance<FrmTrova>()->Show();
         return f;
     }},
    {"frmBigFoot",
     [] {
         // A printout of some megabytes in Windows-1252, CR LF and a form feed every page, with
         // a match found far down and selected.
         const QString percorso = MainDb::CartellaDati + QStringLiteral("/libro giornale.txt");
         QFile file(percorso);
         if (file.open(QIODevice::WriteOnly)) {
             QByteArray testo;
             for (int riga = 0; riga < 60000; ++riga) {
                 if (riga % 66 == 0)
                     testo += QByteArray(riga ? "\f" : "") +
                              "LIBRO GIORNALE 1998        Societ\xe0 Esempio S.p.A.         "
                              "Pagina " +
                              QByteArray::number(riga / 66 + 1) + "\r\n\r\n";
                 testo += QByteArrayLiteral("  ") +
                          QDate(1998, 1, 1).addDays(riga / 200).toString("dd/MM/yyyy").toLatin1() +
                          "  FATTURA N. " + QByteArray::number(riga).rightJustified(6, '0') +
                          "  CLIENTE " + QByteArray::number(riga % 97).rightJustified(3, '0') +
                          "      \x80 " + QByteArray::number(riga * 37 % 100000) + ",00\r\n";
             }
             file.write(testo);
         }
         file.close();
         auto *f = ui::Forms::create<frmBigFoot>();
         f->File = percorso;
         f->Provenienza = QStringLiteral("PRAXO");
         f->OpenFile();
         f->Show();
         f->Cerca(QStringLiteral("FATTURA N. 035000"), 0);
         return f;
     },
     "grande"},
    {"FrmTrova", load<FrmTrova>},
    {"FrmOpzStampa", load<FrmOpzStampa>},
    {"FrmTOpz",
     [] {
         auto *f = ui::Forms::instance<FrmTOpz>();
         f->LblSit->setText(
             FrmTOpz::Situazione(2, QStringLiteral("C1"), QStringLiteral("CLIENTE UNO")));
         f->FrmStory->addItems({QStringLiteral("C1-CLIENTE 1"), QStringLiteral("C1-CLIENTE UNO")});
         f->FrmStory->setCurrentRow(0);
         return f;
     }},
    {"FrmInput", load<FrmInput>},
    {"FrmExplorer",
     [] {
         // Last, as it closes the explorer of the start-up: closed, then opened again from File >
         // Velmora Manager, in large icons.
         ui::Forms::unload<FrmExplorer>();
         ui::Forms::instance<MdiMain>()->MnuExplorer_Click();
         return explorerInVista(0);
     },
     "di-nuovo", true},
};

void say(const char *what, const QString &text)
{
    std::fprintf(stderr, "shots: %s: %s\n", what, qPrintable(text));
}

} // namespace

const std::vector<Window> &windows()
{
    static const std::vector<Window> all(std::begin(kWindows), std::end(kWindows));
    return all;
}

bool withWindow(const Window &window, const std::function<void(ui::FormBase &)> &look)
{
    const QList<ui::FormBase *> before = ui::Forms::loaded();
    ui::FormBase *form = window.open();
    if (!form || form->Name() != QString::fromLatin1(window.name).section(QLatin1Char('.'), 0, 0)) {
        std::fprintf(stderr, "shots: %s did not load\n", window.name);
        return false;
    }
    const bool shown = form->Visible();
    form->Show();
    settle();
    look(*form);
    const QList<ui::FormBase *> after = ui::Forms::loaded();
    for (auto f = after.rbegin(); f != after.rend(); ++f)
        if (!before.contains(*f))
            ui::Forms::unload(*f);
    if (before.contains(form) && !shown)
        form->Hide();
    settle();
    return true;
}

namespace
{

// The servers and the shared folder the server questions name: the office's, not the program's.
const QString kServerUfficio = QStringLiteral("db.ufficio.lan:5432/archivio");
const QString kServerAltrove = QStringLiteral("db2.altrove.net:5432/archivio");
const QString kCartellaCondivisa = QStringLiteral("/srv/condivisa/archivio");
const QString kDocumentoCondiviso = QStringLiteral("/srv/condivisa/archivio/fatture/2024-03.pdf");
// What the server's library and its administrator read in their own language: libpq's reason for
// a certificate refused, and the statements the administrator runs.
const QString kMotivoCertificato =
    QStringLiteral("connection to server at \"db.ufficio.lan\" (192.168.1.10), port 5432 "
                   "failed: SSL error: certificate verify failed");
const QStringList kIstruzioniServer = {
    QStringLiteral("ALTER DATABASE \"archivio\" OWNER TO \"anna\";"),
    QStringLiteral("CREATE ROLE \"archivio_users\" NOLOGIN;"),
    QStringLiteral("GRANT \"archivio_users\" TO \"anna\" WITH ADMIN OPTION;")};
const QString kDatabaseOccupato = QStringLiteral("velmora_off");
// An archive on a server as its refusals and notices name it: its database, its owner role,
// the user who holds it, what a user let in planted there and the statements that take it away,
// what the administrator runs for the owner role, and a setting its role holds sessions to.
const QString kArchivioServer = QStringLiteral("\"archivio\"");
const QString kRuoloStruttura = QStringLiteral("\"archivio_owner\"");
const QString kTitolareStruttura = QStringLiteral("\"anna\"");
const QString kPiantati = QStringLiteral(
    "public.=(character varying,character varying) (\"carlo\"), CREATE ON SCHEMA \"public\" "
    "(\"carlo\")");
const QStringList kIstruzioniPiantati = {
    QStringLiteral("\\connect \"archivio\""),
    QStringLiteral("DROP OPERATOR public.=(character varying,character varying);"),
    QStringLiteral("REVOKE CREATE ON SCHEMA \"public\" FROM \"carlo\";")};
const QStringList kIstruzioniRuolo = {
    QStringLiteral("CREATE ROLE \"archivio_owner\" NOLOGIN;"),
    QStringLiteral("GRANT \"archivio_owner\" TO \"anna\" WITH ADMIN OPTION;")};
const QString kImpostazioneTenuta = QStringLiteral("session_replication_role = replica");
// What a database made beforehand holds in the archive's way, as the refusal names it, and what
// the administrator runs.
const QStringList kEstranei = {
    QStringLiteral("\"velmora32\""), QStringLiteral("public.vm_lower(text)"),
    QStringLiteral("\"contabilita\", \"stampe\""), QStringLiteral("public.vmtext")};
const QStringList kIstruzioniEstranei = {
    QStringLiteral("\\connect \"velmora_off\""),
    QStringLiteral("DROP SCHEMA \"velmora32\";"),
    QStringLiteral("DROP FUNCTION public.vm_lower(text);"),
    QStringLiteral("DROP COLLATION public.vmtext;"),
    QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE \"velmora_off\" FROM \"contabilita\";"),
    QStringLiteral("SET ROLE \"contabilita\"; REVOKE CONNECT, TEMPORARY ON DATABASE "
                   "\"velmora_off\" FROM \"stampe\"; RESET ROLE;")};
// What a database made beforehand holds where the archive's sessions look names up, as the
// refusal names it, and what the administrator runs.
const QStringList kIntrusi = {
    QStringLiteral("\"thumb32\""), QStringLiteral("public.vmtext"),
    QStringLiteral("public.=(character varying,character varying) (\"contabilita\"), "
                   "public.vm_lower(character varying) (\"contabilita\"), "
                   "public.vm_uguale(character varying,character varying) (\"contabilita\")")};
const QStringList kIstruzioniIntrusi = {
    QStringLiteral("\\connect \"velmora_off\""),
    QStringLiteral("DROP SCHEMA \"thumb32\";"),
    QStringLiteral("DROP COLLATION public.vmtext;"),
    QStringLiteral("DROP OPERATOR public.=(character varying,character varying);"),
    QStringLiteral("DROP FUNCTION public.vm_lower(character varying);"),
    QStringLiteral("DROP FUNCTION public.vm_uguale(character varying,character varying);"),
    QStringLiteral("ALTER SCHEMA public OWNER TO \"anna\";")};
// What got into a database made a moment ago before its closing, and what the administrator
// runs.
const QString kEntrati = QStringLiteral("public.vm_upper(character varying) (\"stampe\")");
const QStringList kIstruzioniEntrati = {
    QStringLiteral("\\connect \"velmora_off\""),
    QStringLiteral("DROP FUNCTION public.vm_upper(character varying);")};
// The files a stopped move left in a database, and the statements that drop them while they are
// still that (the copy's token as the program makes them).
const QString kFileCopia = QStringLiteral("velmora32.mdb, Service.mdb");
const QStringList kIstruzioniCopia = [] {
    const QString token = QStringLiteral("5f0c2a9e8b7d4c31a6e2f4b9d8c7e1a0");
    QStringList istruzioni;
    for (const char *schema : {"velmora32", "service"})
        istruzioni << db::DropStoppedCopyStatement(
            QLatin1String(schema), QStringLiteral("velmora32 copia %1 parziale").arg(token), token);
    return istruzioni;
}();
const QString kConcessioneServer = QStringLiteral("GRANT \"velmora_off_users\" TO \"anna\";");
const QString kCreazioneServer = QStringLiteral(
    "CREATE DATABASE \"velmora_off\" OWNER \"anna\" TEMPLATE template0 ENCODING 'UTF8';");

} // namespace

const std::vector<QtDialog> &qtDialogs()
{
    static const std::vector<QtDialog> all = {
        {"QMessageBox",
         [] {
             // The exit question, as the main window asks it.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(657),
                                     ui::vbQuestion + ui::vbYesNo + ui::vbDefaultButton1,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.corsa",
         [] {
             // A command reached while a mastering run is under way, refused in a box that waits
             // for nothing.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(217), ui::vbInformation, ui::ProductName, {}, 0}, nullptr));
         }},
        {"QMessageBox.finestre",
         [] {
             // The reopening refused while windows are in the way (the explorer the user opened),
             // named on the second line. The last window's picture closed the explorer: it is
             // opened again.
             if (!ui::Forms::loadedInstance<FrmExplorer>())
                 ui::Forms::instance<MdiMain>()->MnuExplorer_Click();
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {Generiche::AvvisoFinestreAperte({ui::Forms::loadedInstance<FrmExplorer>()}),
                  ui::vbInformation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.stampante",
         [] {
             // Printing with no printer set up: said so, and the print dialog offered.
             QPrinter nessuna;
             nessuna.setOutputFormat(QPrinter::PdfFormat);
             nessuna.setOutputFileName(QString());
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({Generiche::StampanteMancata(nessuna) + QStringLiteral("\n\n") +
                                         MainApi::Testo(88),
                                     ui::vbYesNo + ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.azzeramento",
         [] {
             // The full-text indexes reset, asked first.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(98) + QStringLiteral("\r\n") + MainApi::Testo(560),
                  ui::vbYesNo + ui::vbQuestion,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.server",
         [] {
             // The first connection to a server, asked before anything is sent to it.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainDb::DomandaServer(kServerUfficio, kCartellaCondivisa),
                                     ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.altroserver",
         [] {
             // The archive's links name another server than before.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainDb::DomandaServer(kServerAltrove, kCartellaCondivisa, kServerUfficio),
                  ui::vbYesNo + ui::vbQuestion + ui::vbDefaultButton2,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.esitoignoto",
         [] {
             // A document whose commit the server did not confirm, named so it is looked for.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(734).arg(kDocumentoCondiviso),
                                     ui::vbOKOnly,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.passwordrifiutata",
         [] {
             // The archive's opening stopped: the server asked for the password as an MD5 hash
             // without proving its name.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(268) + QStringLiteral(" 3029 ") +
                                         MainApi::Testo(731).arg(kServerUfficio),
                                     ui::vbInformation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.certificato",
         [] {
             // The archive's opening stopped: the server's certificate does not chain to the
             // root certificate of the settings; libpq's reason after the program's text.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(268) + QStringLiteral(" 3030 ") +
                      MainApi::Testo(768).arg(kServerUfficio) + QStringLiteral(" (") +
                      kMotivoCertificato + QLatin1Char(')'),
                  ui::vbInformation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.databaseprima",
         [] {
             // The move to a database the administrator made, which this user may not close.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(787).arg(kIstruzioniServer.join(QLatin1Char('\n'))),
                  ui::vbOKOnly + ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.archivioestranei",
         [] {
             // The archive's opening stopped: a user let in made an operator in public, where
             // it had been let make objects, so the statements could run it.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(267) + QLatin1Char('\n') +
                      MainApi::Testo(203).arg(QStringLiteral("archivio"), kPiantati,
                                              kIstruzioniPiantati.join(QLatin1Char('\n'))),
                  ui::vbOKOnly,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.archivioportato",
         [] {
             // An archive of an earlier version brought over by its maker's first opening.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(204).arg(QStringLiteral("archivio"),
                                          QStringLiteral("archivio_owner"), kTitolareStruttura),
                  ui::vbInformation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.archivioprecedente",
         [] {
             // An archive of an earlier version opened by a user who may not bring it over,
             // whose database's owner may not make roles.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(267) + QLatin1Char('\n') +
                      MainApi::Testo(207).arg(QStringLiteral("archivio"), QStringLiteral("anna")) +
                      QLatin1Char('\n') +
                      MainApi::Testo(208).arg(kIstruzioniRuolo.join(QLatin1Char('\n'))),
                  ui::vbOKOnly,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.strutturanegata",
         [] {
             // A compaction asked by a user who does not hold the archive's owner role.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(209).arg(kRuoloStruttura + QStringLiteral(" (") +
                                          kTitolareStruttura + QLatin1Char(')')),
                  ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.impostazionetenuta",
         [] {
             // The archive's opening stopped: the user's role skips the triggers.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(267) + QLatin1Char('\n') +
                      MainApi::Testo(222).arg(kServerUfficio) + QStringLiteral(" (") +
                      kImpostazioneTenuta + QLatin1Char(')'),
                  ui::vbOKOnly,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.archivioperso",
         [] {
             // The server ended the session that held the archive for this workstation alone.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(227).arg(kServerUfficio),
                                     ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.databaseestranei",
         [] {
             // The move to a database the administrator made, holding a schema, a function and
             // the collation of the archive's names that other roles made, and open to roles
             // outside the archive.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {QStringList{MainApi::Testo(18).arg(kDatabaseOccupato, kEstranei[0]),
                              MainApi::Testo(16).arg(kDatabaseOccupato, kEstranei[1]),
                              MainApi::Testo(15).arg(kDatabaseOccupato, kEstranei[3]),
                              MainApi::Testo(19).arg(kDatabaseOccupato, kEstranei[2]),
                              MainApi::Testo(14).arg(kIstruzioniEstranei.join(QLatin1Char('\n')))}
                      .join(QLatin1Char('\n')),
                  ui::vbOKOnly + ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.databaseintrusi",
         [] {
             // The move to a database the administrator made, whose schema public holds another
             // role's operator and functions, a collation of the kit's name that compares case
             // and all, and whose schema thumb32 holds a table of the administrator's own; its
             // schema public is another's.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {QStringList{MainApi::Testo(18).arg(kDatabaseOccupato, kIntrusi[0]),
                              MainApi::Testo(124).arg(kDatabaseOccupato, kIntrusi[0]),
                              MainApi::Testo(123).arg(kDatabaseOccupato, kIntrusi[1]),
                              MainApi::Testo(122).arg(kDatabaseOccupato, kIntrusi[2]),
                              MainApi::Testo(125).arg(kDatabaseOccupato),
                              MainApi::Testo(14).arg(kIstruzioniIntrusi.join(QLatin1Char('\n')))}
                      .join(QLatin1Char('\n')),
                  ui::vbOKOnly + ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.databaseentrati",
         [] {
             // A database made a moment ago, closed, into which another role's function got
             // before the closing.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {QStringList{MainApi::Testo(122).arg(kDatabaseOccupato, kEntrati),
                              MainApi::Testo(126).arg(kIstruzioniEntrati.join(QLatin1Char('\n')))}
                      .join(QLatin1Char('\n')),
                  ui::vbOKOnly + ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.databaseoccupato",
         [] {
             // The move to a database that holds another workstation's archive.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(1).arg(kDatabaseOccupato).arg(14),
                                     ui::vbOKOnly + ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.copiaferma",
         [] {
             // The move to a database that holds the unfinished copy a stopped move left, with
             // the statements that drop it only while it is still that.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(116).arg(kDatabaseOccupato, kFileCopia,
                                          kIstruzioniCopia.join(QStringLiteral("\n\n"))),
                  ui::vbOKOnly + ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.copiaincorso",
         [] {
             // The move to a database another move is putting its archive into.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(117).arg(kDatabaseOccupato),
                                     ui::vbOKOnly + ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.copiapersa",
         [] {
             // A move stopped as it found its lock on the server gone: the server ended the
             // session that showed the move as under way.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(128).arg(kDatabaseOccupato),
                                     ui::vbOKOnly + ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.copiaintera",
         [] {
             // The move to a database holding the whole copy of a move that stopped before its
             // archive was put to use.
             return std::unique_ptr<QDialog>(ui::makeMessageBox(
                 {MainApi::Testo(118).arg(kDatabaseOccupato,
                                          kFileCopia + QStringLiteral(", thumb32.mdb")),
                  ui::vbOKOnly + ui::vbExclamation,
                  ui::ProductName,
                  {},
                  0},
                 nullptr));
         }},
        {"QMessageBox.databasechiuso",
         [] {
             // The move to a database closed to this user, which may hold another archive.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(6).arg(kDatabaseOccupato, kConcessioneServer),
                                     ui::vbOKOnly + ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QMessageBox.databasedacreare",
         [] {
             // The move to a server where this user may make no database.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(8).arg(kCreazioneServer),
                                     ui::vbOKOnly + ui::vbExclamation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QInputDialog.utenteserver",
         [] {
             // The settings form's command that lets a workstation's user into a server archive,
             // built as the program's input box builds it.
             auto dialog = std::make_unique<QInputDialog>();
             dialog->setWindowTitle(ui::ProductName);
             dialog->setLabelText(MainApi::Testo(742));
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"QFileDialog.nuovoarchivio",
         [] {
             // The folder of a new archive, as the settings form's archive list asks for it.
             auto dialog =
                 std::make_unique<QFileDialog>(nullptr, MainApi::Testo(914), MainDb::CartellaDati);
             dialog->setFileMode(QFileDialog::Directory);
             dialog->setOption(QFileDialog::ShowDirsOnly);
             return std::unique_ptr<QDialog>(std::move(dialog));
         }},
        {"QMessageBox.volume",
         [] {
             // Importing volumes: the next volume asked for.
             return std::unique_ptr<QDialog>(
                 ui::makeMessageBox({MainApi::Testo(922) + QStringLiteral(" 1/2\n ") +
                                         MainApi::Testo(610) + QStringLiteral("/MEDIA/CDROM"),
                                     ui::vbOKCancel + ui::vbInformation,
                                     ui::ProductName,
                                     {},
                                     0},
                                    nullptr));
         }},
        {"QFileDialog",
         [] {
             // Archiving documents: the explorer's file dialog, in the archive's folder.
             ui::FileDialogRequest r;
             r.filter = MainApi::Testo(705);
             r.initDir = MainDb::CartellaDati;
             r.flags = ui::cdlOFNAllowMultiselect | ui::cdlOFNFileMustExist;
             return std::unique_ptr<QDialog>(ui::makeFileDialog(r, nullptr));
         }},
    };
    return all;
}

const std::vector<Language> &languages()
{
    static const std::vector<Language> all = {{"it", 0}, {"en", 5000}};
    return all;
}

// A folder, an author, a document type, a storage unit (the data root) and three documents with
// their files, archived as the intake does it; the documents also become the recent documents.
bool fillArchive()
{
    Generiche::CaricaImpostazioni();
    if (!shell::PreparaArchivioPredefinito() || !MainDb::ApriDatabase())
        return false;
    const QString root = common::dataHome();
    QDir().mkpath(root + QStringLiteral("/Documenti"));
    const struct {
        const char *file, *title, *comment;
    } documents[] = {
        {"Contratto.txt", "Contratto di locazione", "Ufficio di via Roma, quattro anni"},
        {"Fattura-12.txt", "Fattura 12/2024", "Manutenzione impianto, pagata con bonifico"},
        {"Verbale.txt", "Verbale di assemblea", "Approvazione del bilancio"},
    };
    MainDb::SpazioLavoro.BeginTrans();
    QString folder, kind;
    QString unitName = QStringLiteral("Disco locale");
    bool ok = MainDb::NuovaCartella(folder, kind, QStringLiteral("Amministrazione"));
    const std::int32_t author = MainDb::NuovoAutore(QStringLiteral("Studio Rossi"));
    const std::int32_t type = MainDb::NuovoTipoDocumento(QStringLiteral("Contratti"));
    const std::int32_t unit = MainDb::NuovoVolume(root, QStringLiteral(" "), unitName,
                                                  QStringLiteral("FI"), QStringLiteral("A"), 0);
    ok = ok && author && type && unit;
    QList<std::int32_t> codes;
    for (const auto &d : documents) {
        if (!ok)
            break;
        const QString path = QStringLiteral("Documenti/") + QLatin1String(d.file);
        QFile file(root + QLatin1Char('/') + path);
        ok = file.open(QIODevice::WriteOnly) && file.write(d.comment) > 0;
        file.close();
        std::int32_t pathCode = MainDb::CodicePercorso(QStringLiteral("Documenti/"));
        QString name = QLatin1String(d.file);
        const QString title = QString::fromUtf8(d.title);
        const std::int32_t code = MainDb::InserisciDocumento(
            folder, kind, 0, path, type, author, title, QDate(2024, 3, 5), QDate::currentDate(),
            unit, QStringLiteral("ESTER"), pathCode, name);
        ok = ok && code &&
             MainDb::IndicizzaTesto(code, QString::fromUtf8(d.comment), QStringLiteral("C"), false,
                                    false) &&
             MainDb::IndicizzaTesto(code, title, QStringLiteral("T"), false, false);
        codes << code;
    }
    if (!ok) {
        MainDb::SpazioLavoro.Rollback();
        return false;
    }
    MainDb::SpazioLavoro.CommitTrans();
    for (std::int32_t code : codes)
        Generiche::GestisciMru(QStringLiteral("I"), code);
    MainDb::ChiudiProgramma(); // saves the recent documents for the start-up to read
    return true;
}

const QStringList &archiveData()
{
    static const QStringList data = {QStringLiteral("Amministrazione"),
                                     QStringLiteral("Studio Rossi"),
                                     QStringLiteral("Contratti"),
                                     QStringLiteral("Disco locale"),
                                     QStringLiteral("Documenti"),
                                     QStringLiteral("Contratto"),
                                     QStringLiteral("Contratto di locazione"),
                                     QStringLiteral("Fattura 12/2024"),
                                     QStringLiteral("Fattura-12"),
                                     QStringLiteral("Verbale di assemblea"),
                                     QStringLiteral("Verbale"),
                                     QStringLiteral("Ufficio di via Roma, quattro anni"),
                                     QStringLiteral("Manutenzione impianto, pagata con bonifico"),
                                     QStringLiteral("Approvazione del bilancio"),
                                     QStringLiteral("CLIENTE UNO"),
                                     QStringLiteral("CLIENTE 1"),
                                     QStringLiteral("lettere/offerta 2024.pdf"),
                                     QStringLiteral("libro giornale"),
                                     QStringLiteral("shots-viewer.tif"),
                                     QStringLiteral("shots-preview.png"),
                                     QStringLiteral("Ufficio"),
                                     kServerUfficio,
                                     kServerAltrove,
                                     kDocumentoCondiviso,
                                     kCartellaCondivisa,
                                     kMotivoCertificato,
                                     kIstruzioniServer[0],
                                     kIstruzioniServer[1],
                                     kIstruzioniServer[2],
                                     kDatabaseOccupato,
                                     kConcessioneServer,
                                     kCreazioneServer};
    static const QStringList all =
        data + kEstranei + kIstruzioniEstranei + kIntrusi + kIstruzioniIntrusi +
        QStringList{kEntrati} + kIstruzioniEntrati + kIstruzioniCopia +
        QStringList{kFileCopia + QStringLiteral(", thumb32.mdb"), kFileCopia} +
        QStringList{kPiantati, kRuoloStruttura, kTitolareStruttura, kArchivioServer,
                    kImpostazioneTenuta} +
        kIstruzioniPiantati + kIstruzioniRuolo;
    return all;
}

bool start(int base)
{
    registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                          QStringLiteral(" ") + QString::number(base));
    ui::Forms::instance<MdiMain>(); // the start-up
    return MainApi::BaseLingua == base;
}

void stop()
{
    ui::Forms::reset();
    MainDb::ChiudiProgramma();
}

int Unattended::messageBox(const ui::MsgBoxRequest &r)
{
    say("message box", r.prompt);
    switch (r.buttons & 7) {
    case ui::vbOKOnly:
        return ui::vbOK;
    case ui::vbAbortRetryIgnore:
        return ui::vbAbort;
    case ui::vbYesNo:
        return ui::vbNo;
    default:
        return ui::vbCancel;
    }
}

std::optional<QString> Unattended::inputBox(const ui::InputBoxRequest &r)
{
    say("input box", r.prompt);
    return std::nullopt;
}

ui::FileDialogAnswer Unattended::fileDialog(const ui::FileDialogRequest &r)
{
    say("file dialog", r.title);
    return {};
}

ui::PrinterAnswer Unattended::printerDialog(const ui::PrinterRequest &)
{
    say("printer dialog", {});
    return {};
}

ui::ColorAnswer Unattended::colorDialog(const ui::ColorRequest &r)
{
    say("colour dialog", r.title);
    return {};
}

ui::FontAnswer Unattended::fontDialog(const ui::FontRequest &r)
{
    say("font dialog", r.title);
    return {};
}

void Unattended::help(const ui::HelpRequest &r)
{
    say("help", r.helpFile);
}

QString Unattended::browseForFolder(const ui::FolderRequest &r)
{
    say("folder browser", r.title);
    return {};
}

void Unattended::showModal(ui::FormBase &form)
{
    say("modal window", form.Name());
}

QVariant Unattended::custom(const ui::CustomRequest &r)
{
    say(qPrintable(r.name), r.text);
    return {};
}

} // namespace shots
