// The picture toolbar: each button is a frame image over an icon image, drawn at rest, under the
// mouse, pressed or (the result-mode pair 8 and 9) selected; and the page box beside the page
// buttons.
#include "shell/MdiMain.h"

#include "access/MainApi.h"
#include "catalogue/FrmTBookM.h"
#include "catalogue/Generiche.h"
#include "common/Comandi.h"
#include "common/Folders.h"
#include "common/Generiche.h"
#include "common/MainApi.h"
#include "mastering/Masterizzazione.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"
#include "shell/ImmagineToolbar.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>

namespace
{

// The menu item whose command a button starts; the button follows the item's state.
const char *const kVoceDelPulsante[12] = {
    "MnuExplorer",     nullptr,      "mnuAcqNuova",    "MnuSalvaImmagine",
    "MnuRicDocumenti", "MnuHistory", "MnuSegnalibro",  nullptr,
    nullptr,           nullptr,      "MnuImpGenerali", "MnuStampa"};

bool usabile(const QAction *voce)
{
    if (!voce || !voce->isEnabled())
        return false;
    for (auto *menu = qobject_cast<const QMenu *>(voce->parent()); menu;
         menu = qobject_cast<const QMenu *>(menu->parent()))
        if (!menu->menuAction()->isEnabled())
            return false;
    return true;
}

// The file `nome` of the program folder, whatever the case of its name.
QString fileDelProgramma(const QString &nome)
{
    const QDir dir(common::programFolder());
    for (const QString &e : dir.entryList(QDir::Files))
        if (e.compare(nome, Qt::CaseInsensitive) == 0)
            return dir.filePath(e);
    return dir.filePath(nome);
}

} // namespace

void MdiMain::aRiposo(int i)
{
    Toolbar1[i]->setPicture(QPixmap());
    Toolbar0[i]->setPicture(ImageToolbar0(i + 1));
}

void MdiMain::sottoMouse(int i)
{
    Toolbar1[i]->setPicture(ImageToolbar2(1));
    Toolbar0[i]->setPicture(ImageToolbar1(i + 1));
}

void MdiMain::premuto(int i)
{
    Toolbar1[i]->setPicture(ImageToolbar2(2));
}

void MdiMain::selezionato(int i)
{
    Toolbar1[i]->setPicture(ImageToolbar2(2));
    Toolbar0[i]->setPicture(ImageToolbar1(i + 1));
}

void MdiMain::Toolbar1_MouseMove(int Index)
{
    if (Index == 8 || Index == 9)
        return;
    const qint64 sollevata = ImageToolbar2(1).cacheKey();
    const qint64 premuta = ImageToolbar2(2).cacheKey();
    for (int i = 0; i < Toolbar1.size(); ++i) {
        if (i == 8 || i == 9)
            continue;
        if (i != Index) {
            aRiposo(i);
            continue;
        }
        const QPixmap cornice = Toolbar1[i]->Picture();
        if (!cornice.isNull() && (cornice.cacheKey() == sollevata || cornice.cacheKey() == premuta))
            continue;
        sottoMouse(i);
    }
}

void MdiMain::SeguiVociPulsanti()
{
    // A button is disabled, its icon greyed, whenever the menu item it stands for cannot be
    // chosen (no archive open, say). The buttons without an item are disabled on their own (the
    // tree mode, the page buttons).
    for (int i = 0; i < Toolbar1.size(); ++i) {
        ImmagineToolbar *cornice = Toolbar1[i];
        ImmagineToolbar *icona = Toolbar0[i];
        icona->setEnabled(cornice->isEnabled());
        connect(cornice, &ImmagineToolbar::AbilitazioneCambiata, icona,
                [cornice, icona] { icona->setEnabled(cornice->isEnabled()); });
        QAction *voce = i < 12 && kVoceDelPulsante[i]
                            ? Menu(QString::fromLatin1(kVoceDelPulsante[i]))
                            : nullptr;
        if (!voce)
            continue;
        // The state is read from the item each time, as another receiver may change it again.
        auto segui = [cornice, voce] { cornice->setEnabled(usabile(voce)); };
        connect(voce, &QAction::enabledChanged, cornice, segui);
        for (auto *menu = qobject_cast<QMenu *>(voce->parent()); menu;
             menu = qobject_cast<QMenu *>(menu->parent()))
            connect(menu->menuAction(), &QAction::enabledChanged, cornice, segui);
        segui();
    }
}

void MdiMain::Toolbar1_Click(int Index)
{
    // A disabled button does nothing (its item cannot be chosen, or its command waits).
    if (Index < 0 || Index >= Toolbar1.size() || !Toolbar1[Index]->isEnabled())
        return;
    if (Master::CorsaInCorso()) {
        rifiutaDuranteCorsa();
        return;
    }
    premuto(Index);
    ui::DoEvents();

    switch (Index) {
    case 0:
        MnuExplorer_Click();
        break;
    case 1:
        AvviaNetsnare();
        break;
    case 2:
        mnuAcqNuova_Click();
        break;
    case 3:
        MnuSalvaImmagine_Click();
        break;
    case 4:
        MnuRicDocumenti_Click();
        break;
    case 5:
        MnuHistory_Click();
        break;
    case 6:
        MnuSegnalibro_Click();
        break;
    case 7:
        InserisciSegnalibro();
        break;
    case 8:
        Generiche::ModoRisultati = 2;
        selezionato(8);
        aRiposo(9);
        break;
    case 9:
        Generiche::ModoRisultati = 1;
        selezionato(9);
        aRiposo(8);
        break;
    case 10:
        MnuImpGenerali_Click();
        break;
    case 11:
        MnuStampa_Click();
        break;
    case 12:
    case 13:
        if (auto *pagine = finestraAttiva<ComandiPagina>()) {
            if (Index == 12)
                pagine->IndietraPagina();
            else
                pagine->AvanzaPagina();
        }
        break;
    default:
        break;
    }

    if (Index != 8 && Index != 9) {
        aRiposo(Index);
        ui::DoEvents();
    }
}

void MdiMain::AvviaNetsnare()
{
    // The companion program has one fixed place, the program folder, and is started with no
    // arguments and no shell.
    const QString programma = fileDelProgramma(QStringLiteral("NETSNARE.EXE"));
    if (MainApi::ControllaFile(programma, false) != 0 ||
        !QProcess::startDetached(programma, QStringList(), common::programFolder())) {
        ui::MsgBox(MainApi::Testo(1051), ui::vbExclamation, ui::ProductName);
    }
}

void MdiMain::InserisciSegnalibro()
{
    if (Generiche::CodDocumentoCorrente == 0) {
        ui::MsgBox(MainApi::Testo(419), ui::vbInformation, ui::ProductName);
        return;
    }
    QPointer<FrmTBookM> testo = ui::Forms::instance<FrmTBookM>();
    testo->Show(ui::vbModal);
    if (testo && testo->LastCommand == QLatin1String("OK"))
        Generiche::AggiungiSegnalibro(testo->TxtBookMark->text());
    if (testo)
        ui::Forms::unload(testo.data());
}

void MdiMain::TextPagina_KeyPress(int &KeyAscii)
{
    if ((KeyAscii >= '0' && KeyAscii <= '9') || KeyAscii == 8 || KeyAscii == 12)
        return;
    if (KeyAscii == 13) {
        auto *pagine = finestraAttiva<ComandiPagina>();
        if (!pagine)
            return;
        // The leading digits of the box; none is 0.
        const QString testo = TextPagina->text().trimmed();
        int cifre = 0;
        while (cifre < testo.size() && testo.at(cifre).isDigit())
            ++cifre;
        long pagina = cifre ? testo.left(cifre).toLong() : 0;
        pagine->VaiAPagina(pagina);
        TextPagina->setText(QString::number(pagina));
        return;
    }
    KeyAscii = 0;
}
