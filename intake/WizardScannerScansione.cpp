// The scan run of the wizard: documents acquired from the scanner source and saved as image files
// (automatic names in the scan folder, or names chosen in a save dialog), a comment asked for
// each when the settings say so, and another document as long as the user asks for one. The
// files are handed to the explorer's batch when the wizard unloads; the run archives nothing.
#include "intake/WizardScanner.h"

#include "common/MainApi.h"
#include "intake/frmWizardPopup.h"
#include "platform/ui/CommonDialog.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>

namespace
{

constexpr int kNonApribile = 20014;
constexpr int kErroreTwain = 20080;

// The filter (from 1) of a dialog's `filtro` whose patterns take the extension of `nome`: the
// chosen one when it does, else the first that does; 0 when none does.
int filtroDelNome(const QString &filtro, int scelto, const QString &nome)
{
    const QString estensione = QStringLiteral("*.") + QFileInfo(nome).suffix();
    const QStringList parti = filtro.split(QLatin1Char('|'));
    auto prende = [&](int indice) {
        const QString modelli = parti.value(2 * indice - 1);
        for (const QString &m : modelli.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (m.trimmed().compare(estensione, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (scelto >= 1 && prende(scelto))
        return scelto;
    for (int i = 1; 2 * i <= parti.size(); ++i)
        if (prende(i))
            return i;
    return 0;
}

// A number as the popup shows it: a blank before the digits.
QString numero(int n)
{
    return QLatin1Char(' ') + QString::number(n);
}

// Moves `sorgente` onto `destinazione`, replacing a file there: a rename where both lie on one
// file system, else a copy written beside the target and renamed over it, then the source removed.
// The target is never left half written.
bool spostaFile(const QString &sorgente, const QString &destinazione)
{
    const QByteArray da = QFile::encodeName(sorgente);
    const QByteArray a = QFile::encodeName(destinazione);
    if (std::rename(da.constData(), a.constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    QFile in(sorgente);
    QSaveFile out(destinazione);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
        return false;
    while (!in.atEnd()) {
        const QByteArray blocco = in.read(1 << 20);
        if (blocco.isEmpty() || out.write(blocco) != blocco.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (!out.commit())
        return false;
    in.close();
    QFile::remove(sorgente);
    return true;
}

} // namespace

void WizardScanner::cmdFine_Click()
{
    Hide();
    {
        ui::WaitCursor attesa(*this);
        EseguiScansione();
    }
    Unload();
}

void WizardScanner::mostraPopup()
{
    frmWizardPopup *p = ui::Forms::instance<frmWizardPopup>();
    p->lblRiepilogo1->setText(lblFormato->text());
    p->lblRiepilogo3->setText(lblTipoPercorso->text());
    p->MostraPercorso(LblPercorso2->text());
    p->Show();
    p->StayOnTop();
    ui::DoEvents();
}

void WizardScanner::chiudiPopup()
{
    if (frmWizardPopup *p = ui::Forms::loadedInstance<frmWizardPopup>())
        p->Unload();
}

bool WizardScanner::EseguiScansione()
{
    interrotta_ = false;
    for (;;) {
        mostraPopup();
        if (!documento() || interrotta_)
            break;
        if (!AltroDocumento())
            break;
    }
    chiudiPopup();
    return !interrotta_;
}

// One document; false when the run ends.
bool WizardScanner::documento()
{
    bool riprovaFatta = false;
    if (TipoScansione == 0) {
        if (!AcquisisciTwain(false))
            return false;
        if (interrotta_)
            return false;
        if (ModoMemorizzazione == 0) {
            QString file = nomeDaDialogo(false);
            // A cancelled dialog skips this document: nothing is saved or recorded.
            if (file.isEmpty())
                return true;
            FormatoDaFiltro(Cd1.FilterIndex);
            if (!salvaConRiprova(file, false, riprovaFatta))
                return false;
            registra(file, false);
        } else if (!TuttiFogli) {
            NomeAutomatico(false);
            QString file = nomeCompletoAutomatico();
            if (!salvaConRiprova(file, true, riprovaFatta))
                return false;
            registra(file, false);
        }
        return true;
    }

    const bool acquisito = AcquisisciTwain(true);
    if (acquisito && !interrotta_) {
        QString destinazione;
        if (ModoMemorizzazione == 0) {
            destinazione = nomeDaDialogo(true);
        } else {
            NomeAutomatico(true);
            destinazione = nomeCompletoAutomatico();
        }
        if (!destinazione.isEmpty()) {
            if (spostaFile(FileTemporaneo, destinazione)) {
                registra(destinazione, false);
            } else {
                ui::MsgBox(MainApi::Testo(986), ui::vbExclamation, ui::ProductName);
                interrotta_ = true;
            }
        }
    }
    QFile::remove(FileTemporaneo);
    return !interrotta_;
}

QString WizardScanner::nomeDaDialogo(bool Multi)
{
    // The dialog keeps what the user chose last; the run sets only its filters.
    QString filtro;
    int indice = 0;
    FiltroSalva(Multi, filtro, indice);
    Cd1.Flags = ui::cdlOFNOverwritePrompt;
    Cd1.Filter = filtro;
    Cd1.FilterIndex = indice;
    for (;;) {
        if (!Cd1.ShowSave() || Cd1.FileName.trimmed().isEmpty())
            return QString();
        // The file's content follows its name: a typed extension that one of the types offered
        // takes chooses that type (the chosen one first); a name without an extension is
        // written in the chosen type; any other extension is refused and the dialog shows
        // again, so no file is stored under the extension of another format.
        if (QFileInfo(Cd1.FileName).suffix().isEmpty())
            return Cd1.FileName;
        if (const int dalNome = filtroDelNome(filtro, Cd1.FilterIndex, Cd1.FileName)) {
            Cd1.FilterIndex = dalNome;
            return Cd1.FileName;
        }
        ui::MsgBox(MainApi::Testo(887), ui::vbExclamation, ui::ProductName);
    }
}

bool WizardScanner::AltroDocumento()
{
    chiudiPopup();
    return ui::MsgBox(MainApi::Testo(987), ui::vbYesNo + ui::vbQuestion, ui::ProductName) ==
           ui::vbYes;
}

bool WizardScanner::AcquisisciTwain(bool Multi)
{
    frmWizardPopup *p = ui::Forms::instance<frmWizardPopup>();
    p->lblPagine->setText(MainApi::Testo(981) + QLatin1Char(' ') + numero(NumeroDocumento));
    if (!Multi) {
        LEAD1->MultiPagina = TuttiFogli;
        LEAD1->TwainFlags = TuttiFogli ? 9 : 1;
        setMousePointer(ui::vbDefault);
        return LEAD1->Acquisisci() == 0;
    }
    ContaPagine = 0;
    p->lbPagine2->setText(MainApi::Testo(978) + QLatin1Char(' ') + numero(ContaPagine + 1));
    LEAD1->MultiPagina = true;
    LEAD1->TwainFlags = 9;
    QFile::remove(FileTemporaneo);
    setMousePointer(ui::vbDefault);
    for (;;) {
        const int errore = LEAD1->Acquisisci();
        if (interrotta_)
            return false;
        if (errore != 0)
            // A source that fails once pages came (a feeder that runs out) keeps those pages.
            return errore == kErroreTwain && ContaPagine > 0;
        if (ScannerAutomatico)
            return true;
        if (ui::MsgBox(MainApi::Testo(686), ui::vbYesNo + ui::vbQuestion) != ui::vbYes)
            return true;
    }
}

void WizardScanner::Lead1_TwainPage()
{
    image::ImageControl &c = LEAD1->Controllo();
    if (interrotta_)
        return;
    if (TipoScansione == 1) {
        c.setEnableProgressEvent(true);
        ++ContaPagine;
        if (frmWizardPopup *p = ui::Forms::loadedInstance<frmWizardPopup>())
            p->lbPagine2->setText(MainApi::Testo(978) + QLatin1Char(' ') + numero(ContaPagine + 1));
        ui::DoEvents();
        int errore = 0;
        {
            ui::WaitCursor attesa(*this);
            errore = c.Save(FileTemporaneo, 1, c.BitmapBits(), 2, true);
        }
        c.SetBitmap(image::ImageBitmap());
        QApplication::beep();
        if (errore != 0) {
            // The page cannot be saved: the acquisition stops, the run ends.
            interrotta_ = true;
            LEAD1->Sorgente().cancel();
            ui::MsgBox(MainApi::Testo(986), ui::vbExclamation, ui::ProductName);
        }
        return;
    }
    if (!TuttiFogli) {
        c.setEnableProgressEvent(false);
        return;
    }
    c.setEnableProgressEvent(true);
    NomeAutomatico(false);
    const QString file = nomeCompletoAutomatico();
    const int errore = c.Save(file, FormatoScelto, c.BitmapBits(), QualitaScelta, false);
    c.SetBitmap(image::ImageBitmap());
    if (errore != 0) {
        interrotta_ = true;
        LEAD1->Sorgente().cancel();
        ui::MsgBox(MainApi::Testo(986), ui::vbExclamation, ui::ProductName);
        return;
    }
    registra(file, true);
    if (frmWizardPopup *p = ui::Forms::loadedInstance<frmWizardPopup>())
        p->lblPagine->setText(MainApi::Testo(981) + QLatin1Char(' ') + numero(NumeroDocumento));
    ui::DoEvents();
}

void WizardScanner::LEAD1_ProgressStatus(int percento)
{
    frmWizardPopup *p = ui::Forms::loadedInstance<frmWizardPopup>();
    if (!p)
        return;
    p->LblPercent->setText(percento >= 100 ? QString() : numero(percento) + QLatin1Char('%'));
    ui::DoEvents();
}

bool WizardScanner::registra(const QString &file, bool avvisoCommento)
{
    QString commento;
    if (RichiestaCommento) {
        if (avvisoCommento)
            ui::MsgBox(MainApi::Testo(916), ui::vbOKOnly + ui::vbSystemModal);
        commento = ui::InputBox(MainApi::Testo(983), ui::ProductName, QString());
    }
    const int indice = NumeroDocumento - 1;
    while (Nomifiles.size() <= indice)
        Nomifiles << QString();
    while (Commenti.size() <= indice)
        Commenti << QString();
    Nomifiles[indice] = file;
    Commenti[indice] = commento;
    ++NumeroDocumento;
    return true;
}

QString WizardScanner::nomeCompletoAutomatico() const
{
    QString cartella = PercorsoScansioni;
    if (!cartella.endsWith(QLatin1Char('/')))
        cartella += QLatin1Char('/');
    return cartella + NomeFileAutomatico;
}

void WizardScanner::NomeAutomatico(bool Multi)
{
    QString estensione;
    if (Multi) {
        estensione = QStringLiteral(".DCX");
    } else {
        switch (LEAD1->Controllo().BitmapBits()) {
        case 1:
            FormatoScelto = Formato2Colori;
            break;
        case 4:
            FormatoScelto = Formato16Colori;
            break;
        case 8:
            FormatoScelto = Formato256Colori;
            QualitaScelta = Qualita256Colori;
            break;
        case 24:
            FormatoScelto = Formato16MColori;
            QualitaScelta = Qualita16MColori;
            break;
        default:
            break;
        }
        switch (FormatoScelto) {
        case 1:
            estensione = QStringLiteral(".Pcx");
            break;
        case 3:
        case 27:
        case 29:
            estensione = QStringLiteral(".Tif");
            break;
        case 6:
            estensione = QStringLiteral(".Bmp");
            break;
        case 10:
            estensione = QStringLiteral(".Jpg");
            break;
        default:
            break;
        }
    }
    const QDateTime ora = QDateTime::currentDateTime();
    const QString base = QStringLiteral("VelmoraScan ") + ora.toString(QStringLiteral("ddMMyyyy")) +
                         QLatin1Char(' ') + ora.toString(QStringLiteral("HHmmss"));
    // Names change once a second: a name already taken gets " (2)", " (3)" ... before its
    // extension, so no scan replaces another.
    NomeFileAutomatico = base + estensione;
    for (int n = 2; QFileInfo::exists(nomeCompletoAutomatico()) ||
                    Nomifiles.contains(nomeCompletoAutomatico());
         ++n)
        NomeFileAutomatico = base + QStringLiteral(" (%1)").arg(n) + estensione;
}

void WizardScanner::FiltroSalva(bool Multi, QString &filtro, int &indice) const
{
    if (Multi) {
        filtro = QStringLiteral("DCX (*.dcx)|*.dcx");
        indice = 1;
        return;
    }
    switch (LEAD1->Controllo().BitmapBits()) {
    case 1:
        filtro = QStringLiteral("PCX (*.pcx)|*.pcx|BMP (*.bmp)|*.bmp|TIF (*.tif)|*.tif|CCITT group "
                                "3 (*.tif)|*.tif|CCITT group 4 (*.tif)|*.tif");
        indice = 4;
        break;
    case 4:
        filtro = QStringLiteral("PCX (*.pcx)|*.pcx|BMP (*.bmp)|*.bmp|TIF (*.tif)|*.tif");
        indice = 2;
        break;
    case 8:
        filtro = QStringLiteral(
            "PCX (*.pcx)|*.pcx|BMP (*.bmp)|*.bmp|TIF (*.tif)|*.tif|JPG (*.jpg)|*.jpg");
        indice = 2;
        break;
    case 24:
        filtro = QStringLiteral(
            "PCX (*.pcx)|*.pcx|BMP (*.bmp)|*.bmp|TIF (*.tif)|*.tif|JPG ( *.jpg)|*.jpg");
        indice = 4;
        break;
    default:
        break;
    }
}

void WizardScanner::FormatoDaFiltro(int indice)
{
    const int bits = LEAD1->Controllo().BitmapBits();
    switch (indice) {
    case 1:
        FormatoScelto = 1;
        break;
    case 2:
        FormatoScelto = 6;
        break;
    case 3:
        FormatoScelto = 3;
        break;
    case 4:
        if (bits == 1) {
            FormatoScelto = 27;
        } else {
            FormatoScelto = 10;
            QualitaScelta = bits == 8 ? Qualita256Colori : Qualita16MColori;
        }
        break;
    case 5:
        FormatoScelto = 29;
        break;
    default:
        break;
    }
}

int WizardScanner::salvaPagina(const QString &file)
{
    image::ImageControl &c = LEAD1->Controllo();
    return c.Save(file, FormatoScelto, c.BitmapBits(), QualitaScelta, false);
}

bool WizardScanner::salvaConRiprova(QString &file, bool automatico, bool &riprovaFatta)
{
    for (;;) {
        const int errore = salvaPagina(file);
        if (errore == 0)
            return true;
        if (errore != kNonApribile) {
            ui::MsgBox(MainApi::Testo(986), ui::vbExclamation, ui::ProductName);
            interrotta_ = true;
            return false;
        }
        const QString domanda = MainApi::Testo(984) + QLatin1Char('\n') + PercorsoScansioni +
                                QLatin1Char('\n') + MainApi::Testo(985);
        if (ui::MsgBox(domanda, ui::vbYesNo + ui::vbQuestion, ui::ProductName) != ui::vbYes) {
            interrotta_ = true;
            return false;
        }
        ScegliPercorso();
        if (riprovaFatta) {
            ui::MsgBox(MainApi::Testo(986), ui::vbExclamation, ui::ProductName);
            interrotta_ = true;
            return false;
        }
        riprovaFatta = true;
        if (automatico) {
            NomeAutomatico(false);
            file = nomeCompletoAutomatico();
        }
    }
}
