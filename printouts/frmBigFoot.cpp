/*
 * Shows a text file in a numbered child window, with menus for printing, setup and searching. The
 * caller sets File first; OpenFile then hands the bytes to the text box and turns form feeds into
 * line breaks, and Form_Load fills in captions and enters the window in the list of open ones,
 * which Form_Unload undoes. Searching shares StringaCercata, OptionSearch and Foundpos: each
 * search starts at Foundpos and moves it past the match.
 */
#include "printouts/frmBigFoot.h"

#include "common/FinestreAperte.h"
#include "common/MainApi.h"
#include "common/Menu.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "printouts/FrmTrova.h"
#include "printouts/Praxo.h"
#include "printouts/VistaTesto.h"

#include <QAction>
#include <QFile>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

#include <stdexcept>

frmBigFoot::frmBigFoot()
    : ui::Form(ui::FormKind::MdiChild), FinestraNumerata(FinestraNumerata::Tipo::Testo)
{
    auto *barra = new QMenuBar(this);
    barra->setObjectName(QStringLiteral("MenuBar"));
    // The entries are made without text, which Form_Load supplies; the form becomes the parent of
    // each action.
    auto voce = [this](QMenu *menu, const char *nome) {
        QAction *a = menu->addAction(QString());
        a->setObjectName(QLatin1String(nome));
        a->setParent(this);
        return a;
    };
    auto *file = barra->addMenu(QString());
    MnuFile = file->menuAction();
    MnuFile->setObjectName(QStringLiteral("MnuFile"));
    MnuImposta = voce(file, "MnuImposta");
    MnuStampa = voce(file, "MnuStampa");
    file->addSeparator()->setObjectName(QStringLiteral("Barrastrumenti0"));
    MnuEsci = voce(file, "MnuEsci");
    auto *cerca = barra->addMenu(QString());
    MnuCerca = cerca->menuAction();
    MnuCerca->setObjectName(QStringLiteral("MnuCerca"));
    mnuTrova = voce(cerca, "mnuTrova");
    mnuTrova->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
    mnuTrovasucc = voce(cerca, "mnuTrovasucc");
    mnuTrovasucc->setShortcut(QKeySequence(Qt::Key_F3));
    // The shortcuts work while the focus is anywhere in this window, the text box included.
    for (QAction *a : {mnuTrova, mnuTrovasucc})
        a->setShortcutContext(Qt::WindowShortcut);

    TxtFile = new VistaTesto(this);
    TxtFile->setObjectName(QStringLiteral("TxtFile"));
    QFont fisso = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fisso.setPointSizeF(8.25);
    TxtFile->setFont(fisso);

    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);
    colonna->setMenuBar(barra);
    colonna->addWidget(TxtFile);
    resize(ui::toPixels(9165), ui::toPixels(6510));

    connect(MnuImposta, &QAction::triggered, this, &frmBigFoot::MnuImposta_Click);
    connect(MnuStampa, &QAction::triggered, this, &frmBigFoot::MnuStampa_Click);
    connect(MnuEsci, &QAction::triggered, this, &frmBigFoot::MnuEsci_Click);
    connect(mnuTrova, &QAction::triggered, this, &frmBigFoot::mnuTrova_Click);
    connect(mnuTrovasucc, &QAction::triggered, this, &frmBigFoot::mnuTrovasucc_Click);
}

void frmBigFoot::Form_Load()
{
    MnuFile->setText(MainApi::Testo(45));
    MnuImposta->setText(MainApi::Testo(56));
    MnuStampa->setText(MainApi::Testo(102));
    MnuEsci->setText(MainApi::Testo(44));
    MnuCerca->setText(MainApi::Testo(42));
    mnuTrova->setText(MainApi::Testo(109));
    mnuTrovasucc->setText(MainApi::Testo(599));
    // File has to be set before the form loads, or the caption is empty.
    setCaption(File);
    // The design size, for the window in the main window's area too (not the text box's hint).
    outerWindow()->resize(ui::toPixels(9165), ui::toPixels(6510));
    Generiche::AggiungiFinestra(this);
}

void frmBigFoot::Form_Activate()
{
    Generiche::AggiornaMenu(QStringLiteral("A"), this);
}

void frmBigFoot::Form_Unload(int &)
{
    // Taken off the list by the number this window has there.
    Generiche::RimuoviFinestra(numero);
    Generiche::AggiornaMenu(QStringLiteral("D"), this);
}

// Opens a viewer of its own for each call. The file is read before the window is shown, so an
// error in OpenFile reaches the caller without Show having run.
frmBigFoot *frmBigFoot::MostraLog(const QString &file)
{
    auto *viewer = ui::Forms::create<frmBigFoot>();
    viewer->File = file;
    viewer->Provenienza.clear();
    viewer->Tipo.clear();
    viewer->OpenFile();
    viewer->Show();
    viewer->raise();
    return viewer;
}

void frmBigFoot::OpenFile()
{
    // With no file name the box is left as it is.
    if (File.isEmpty())
        return;
    ui::WaitCursor attesa;
    QFile f(File);
    // A file that cannot be opened is reported by exception, with the system's reason as its text.
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(f.errorString().toStdString());
    // The box keeps the bytes and decodes only what it shows.
    TxtFile->setBytes(f.readAll());
    setCaption(File);
    // Must follow setBytes, which finds the form feeds.
    if (TxtFile->haSaltiPagina())
        mettichr13();
}

void frmBigFoot::mettichr13()
{
    ui::WaitCursor attesa;
    TxtFile->saltiPaginaACapo();
}

// Turns the option bits into the box's search flags; each bit works on its own. The result is the
// position of the match, now selected, or -1.
std::int32_t frmBigFoot::Cerca(const QString &testo, std::int32_t inizio)
{
    QTextDocument::FindFlags flags;
    if (OptionSearch & ParoleIntere)
        flags |= QTextDocument::FindWholeWords;
    if (OptionSearch & Maiuscole)
        flags |= QTextDocument::FindCaseSensitively;
    return std::int32_t(TxtFile->find(testo, inizio, flags));
}

void frmBigFoot::mnuTrovasucc_Click()
{
    if (StringaCercata.isEmpty())
        return;
    // Removes the previous match first, so that nothing stays highlighted when the search fails.
    TxtFile->clearSelection();
    const std::int32_t p = Cerca(StringaCercata, Foundpos);
    if (p < 0) {
        ui::MsgBox(MainApi::Testo(287), ui::vbExclamation, ui::ProductName);
        // After the message the next search starts again from the top.
        Foundpos = 0;
    } else {
        // Goes on after the match: one of 5 characters at 40 makes the next search start at 45, so
        // the same match is not found twice.
        Foundpos = p + std::int32_t(StringaCercata.size());
    }
}

void frmBigFoot::mnuTrova_Click()
{
    ui::Forms::instance<FrmTrova>()->Show();
}

void frmBigFoot::MnuStampa_Click()
{
    Praxo::StampaDocumentoAttivo();
}

void frmBigFoot::MnuImposta_Click()
{
    // Runs the main window's own setup command; nothing happens when there is no main window or it
    // has no such entry.
    if (FinestraPrincipale *principale = finestraPrincipale())
        if (QAction *imposta = principale->Menu(QStringLiteral("MnuImposta")))
            imposta->trigger();
}

void frmBigFoot::MnuEsci_Click()
{
    Unload();
}
