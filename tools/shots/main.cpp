// shots DIR: a picture of every window of velmora32, in Italian and in English, so that a reviewer
// sees whether texts fit. tools/screenshots builds it and runs it under Xvfb on a private data
// root and settings folder.
//
// It makes the default archive from the templates and puts a folder, an author, a document type
// and a few documents into it; then, for each language, it starts the main window as the program
// does (in the language of the settings, as frmLingua stores it), opens every window of kWindows
// through the forms layer, writes DIR/<Form>-<it|en>.png and unloads what it opened. Modal windows
// are shown modeless for the picture. DIR/contact-sheet.png shows all pictures with their names.
//
// Adding a window: include its header below and add one line to kWindows,
//     { "FrmNuova", load<FrmNuova> },
// and one more line for each further picture of the same window (a page, a state), naming it:
//     { "FrmNuova", [] { ...; return f; }, "FrmNuova-2" },
// or, for a window whose caller fills it before showing it, a lambda that loads and fills it.
// This file is the only one that knows the program's windows and headers.
#include "access/FrmAvvisa.h"
#include "access/FrmGsDocum.h"
#include "access/FrmHistory.h"
#include "access/FrmIndexTime.h"
#include "access/Generiche.h"
#include "access/MainApi.h"
#include "access/PassWord.h"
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
#include "common/Folders.h"
#include "common/MainApi.h"
#include "database/MainDb.h"
#include "explorer/FrmCerca.h"
#include "explorer/FrmExplorer.h"
#include "explorer/FrmFiltro.h"
#include "explorer/FrmPreview.h"
#include "imaging/DialoghiImmagine.h"
#include "imaging/LEAD.h"
#include "imaging/Viewer.h"
#include "imaging/frmToolbar.h"
#include "intake/WizardScanner.h"
#include "platform/image/ImageControl.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Interaction.h"
#include "printouts/FrmInput.h"
#include "printouts/FrmOpzStampa.h"
#include "printouts/FrmPraxo.h"
#include "printouts/FrmTOpz.h"
#include "printouts/FrmTrova.h"
#include "printouts/VistaTesto.h"
#include "printouts/frmBigFoot.h"
#include "protocol/FrmDatiAggiuntivi.h"
#include "protocol/FrmNumerazione.h"
#include "search/Attesa.h"
#include "search/FrmGrid.h"
#include "search/FrmOpzVis.h"
#include "search/FrmQueryTv.h"
#include "search/FrmRicDoc.h"
#include "search/FrmTxtEsteso.h"
#include "search/ModQuery.h"
#include "search/frmCriterio.h"
#include "shell/ArchivioPredefinito.h"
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
#include "shell/frminfo.h"
#include "tools/shots/Pictures.h"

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
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>
#include <functional>
#include <iterator>

namespace
{

template <class T> ui::FormBase *load()
{
    return ui::Forms::instance<T>();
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

struct Window {
    const char *name; // the class name, and the pictures' name (a view of a window that has
                      // several: the class name, "." and the view's name)
    std::function<ui::FormBase *()> open;
    const char *part = nullptr; // for several pictures of one window: added to the name
};

// The search dialog on one of its tabs.
std::function<ui::FormBase *()> ricercaSuScheda(int scheda)
{
    return [scheda] {
        auto *f = ui::Forms::instance<FrmRicDoc>();
        f->SSTab1->setCurrentIndex(scheda);
        return f;
    };
}

// The settings form on its page `n`.
std::function<ui::FormBase *()> settingsPage(int n)
{
    return [n] {
        auto *f = ui::Forms::instance<FrmImpostazioni>();
        f->TabOpzioni->setCurrentIndex(n);
        return f;
    };
}

// Every window, loaded (not shown) as its callers load it.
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
         f->lblPrimaVolta->setText(StringTable::entry(5939));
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
         f->TxtfullText[0]->setText(QStringLiteral("fattura"));
         f->CmbAvanzata_Click();
         f->RiceviCriterio(QStringLiteral("\"fattura\" & [offerta prezzo :20] | preventivo* "));
         return f;
     },
     "3-avanzata"},
    {"frmCriterio",
     [] {
         auto *f = ui::Forms::instance<frmCriterio>();
         f->txtCriterio->setPlainText(QStringLiteral("\"fattura\" & [offerta prezzo :20] "));
         f->txtFrase->setText(QStringLiteral("ordine cliente"));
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
    {"FrmQueryTv",
     [] {
         // Every document grouped by the default levels, as a search in tree mode shows it.
         MainDb::DbAppoggio.Execute(
             QStringLiteral("CREATE TABLE IF NOT EXISTS Temp2 (coddocumento LONG NOT NULL "
                            "PRIMARY KEY, Hits LONG)"));
         MainDb::DbAppoggio.Execute(QStringLiteral(
             "INSERT OR IGNORE INTO Temp2 (coddocumento) SELECT coddocumento FROM Tdocumenti"));
         auto *f = ui::Forms::create<FrmQueryTv>();
         f->numero = QStringLiteral("2");
         f->temp = QStringLiteral("Temp2");
         f->TotRec = ModQuery::ContaRecord(QStringLiteral("Temp2"));
         f->AttivaForm();
         f->Tree->expandAll();
         f->Move(f->Left(), 0, 3800, 3800);
         return f;
     }},
    {"FrmGsDocum", load<FrmGsDocum>},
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
         f->Controlla();
         return f;
     }},
    {"FrmDatiAggiuntivi",
     [] {
         auto *f = ui::Forms::instance<FrmDatiAggiuntivi>();
         f->Show();
         return f;
     }},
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
         const QString f = QDir::temp().filePath(QStringLiteral("shots-viewer.tif"));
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
    {"frmToolbar", load<frmToolbar>},
    {"WizardScanner", load<WizardScanner>},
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
         f->LblSit->setText(QStringLiteral(
             "Documento letto : C1 CLIENTE UNO\nScegliere 'Ok' per allineare la cartella a \n"
             "quella selezionata.\nScegliere 'NUOVO' per creare una nuova cartella\n"
             "con codice NUOVO \nScegliere 'Salta' per non memorizzare i documenti\n"));
         f->FrmStory->addItems({QStringLiteral("C1-CLIENTE 1"), QStringLiteral("C1-CLIENTE UNO")});
         f->FrmStory->setCurrentRow(0);
         return f;
     }},
    {"FrmInput", load<FrmInput>},
};

const struct {
    const char *suffix;
    int base; // MainApi::BaseLingua
} kLanguages[] = {{"it", 0}, {"en", 5000}};

// Nobody is there to answer: every question is printed and gets the answer that does nothing
// (Cancel, No, or OK when that is the only button); a modal form returns at once.
class Unattended : public ui::Interaction
{
public:
    int messageBox(const ui::MsgBoxRequest &r) override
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
    std::optional<QString> inputBox(const ui::InputBoxRequest &r) override
    {
        say("input box", r.prompt);
        return std::nullopt;
    }
    ui::FileDialogAnswer fileDialog(const ui::FileDialogRequest &r) override
    {
        say("file dialog", r.title);
        return {};
    }
    ui::PrinterAnswer printerDialog(const ui::PrinterRequest &) override
    {
        say("printer dialog", {});
        return {};
    }
    ui::ColorAnswer colorDialog(const ui::ColorRequest &r) override
    {
        say("colour dialog", r.title);
        return {};
    }
    ui::FontAnswer fontDialog(const ui::FontRequest &r) override
    {
        say("font dialog", r.title);
        return {};
    }
    void help(const ui::HelpRequest &r) override { say("help", r.helpFile); }
    QString browseForFolder(const ui::FolderRequest &r) override
    {
        say("folder browser", r.title);
        return {};
    }
    void showModal(ui::FormBase &form) override { say("modal window", form.Name()); }
    QVariant custom(const ui::CustomRequest &r) override
    {
        say(qPrintable(r.name), r.text);
        return {};
    }

private:
    static void say(const char *what, const QString &text)
    {
        std::fprintf(stderr, "shots: %s: %s\n", what, qPrintable(text));
    }
};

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

// Loads the window, shows it, writes its picture and unloads what the shot loaded; windows that
// the start-up loaded stay as it left them.
bool shoot(const Window &window, const QString &file, QImage &image)
{
    const QList<ui::FormBase *> before = ui::Forms::loaded();
    ui::FormBase *form = window.open();
    if (!form || form->Name() != QString::fromLatin1(window.name).section(QLatin1Char('.'), 0, 0)) {
        std::fprintf(stderr, "shots: %s did not load\n", window.name);
        return false;
    }
    const bool shown = form->Visible();
    form->Show();
    shots::settle();
    image = shots::picture(form->outerWindow());
    const QList<ui::FormBase *> after = ui::Forms::loaded();
    for (auto f = after.rbegin(); f != after.rend(); ++f)
        if (!before.contains(*f))
            ui::Forms::unload(*f);
    if (before.contains(form) && !shown)
        form->Hide();
    shots::settle();
    if (!image.save(file)) {
        std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(file));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: shots DIR\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    Unattended unattended;
    ui::setInteraction(&unattended);
    if (!QDir().mkpath(out.path()) || !fillArchive()) {
        std::fprintf(stderr, "shots: cannot make the archive or %s\n", argv[1]);
        return 1;
    }

    constexpr int kCount = int(std::size(kWindows));
    QList<shots::Shot> sheet(kCount * int(std::size(kLanguages)));
    bool ok = true;
    for (int l = 0; l < int(std::size(kLanguages)); ++l) {
        const auto &language = kLanguages[l];
        registry::saveSetting(QStringLiteral("Opzioni"), QStringLiteral("Lingua"),
                              QStringLiteral(" ") + QString::number(language.base));
        ui::Forms::instance<MdiMain>(); // the start-up
        shots::settle();
        if (MainApi::BaseLingua != language.base) {
            std::fprintf(stderr, "shots: the start-up did not take language %d\n", language.base);
            ok = false;
        }
        for (int w = 0; w < kCount; ++w) {
            shots::Shot &shot = sheet[w * int(std::size(kLanguages)) + l];
            shot.name = QLatin1String(kWindows[w].name) + QLatin1Char('-');
            if (kWindows[w].part)
                shot.name += QLatin1String(kWindows[w].part) + QLatin1Char('-');
            shot.name += QLatin1String(language.suffix);
            ok = shoot(kWindows[w], out.filePath(shot.name + QStringLiteral(".png")), shot.image) &&
                 ok;
        }
        // Every window goes, as at the program's end, so the next language starts afresh.
        ui::Forms::reset();
        MainDb::ChiudiProgramma();
    }
    const QString contact = out.filePath(QStringLiteral("contact-sheet.png"));
    if (!shots::contactSheet(sheet, 4).save(contact)) {
        std::fprintf(stderr, "shots: cannot write %s\n", qPrintable(contact));
        ok = false;
    }
    return ok ? 0 : 1;
}
