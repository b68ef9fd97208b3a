// Protection of stored files around the compression and encryption library: protecting in place,
// readable copies, undoing each protection, and the progress window the library reports to.
#include "access/FrmAvvisa.h"
#include "access/FrmIndexTime.h"
#include "access/MainApi.h"
#include "access/PassWord.h"

#include "common/MainApi.h"
#include "common/Percorsi.h"
#include "common/StatoModuli.h"
#include "common/Utilita.h"
#include "database/CartellaPrivata.h"
#include "platform/crypt/Velmora32.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>

#include <stdexcept>

namespace MainApi
{

// Last number used in the name of a readable copy. nuovaCopia raises it before use, so the first
// copy after a reset is number 1.
std::int32_t ContatoreCopie = 0;

namespace
{

// The registration runs as this constant is initialised. Starting again from 0 replaces no file,
// because nuovaCopia passes over names that are taken.
const bool azzerato = StatoModuli::registra([] { ContatoreCopie = 0; });

const Velmora32::ProgressRoutine kAvanzamento = [](qint32 percentuale, qint32 &annulla) {
    MainApi2::NotificaAvanzamento(percentuale, annulla);
};

// Runs one library call inside the progress window.
template <class Chiamata>
qint32 conAvanzamento(const QString &testo, const QString &stato, Chiamata chiamata)
{
    MainApi2::ApriAvanzamento(testo, stato);
    qint32 esito = 0;
    // The window is closed on both ways out, and a throw goes on to the caller afterwards; without
    // the catch it would stay on the screen.
    try {
        esito = chiamata();
    } catch (...) {
        MainApi2::ChiudiAvanzamento();
        throw;
    }
    MainApi2::ChiudiAvanzamento();
    return esito;
}

// The next free name for a readable copy in the program's private folder, "$$$$0005.pdf". The
// name is taken by creating an empty file readable and writable by the user alone, so no other
// file is ever replaced.
QString nuovaCopia(const QString &originale)
{
    QString estensione;
    try {
        estensione = Generiche::Estensione(originale);
    } catch (const std::exception &) {
        // A name whose extension cannot be read gets a copy without one.
    }
    const QString cartella = MainDb::CartellaPrivata();
    for (;;) {
        ++ContatoreCopie;
        // Four is the least width, not a limit: 7 gives 0007 and 12345 stays 12345.
        QString nome = cartella + QStringLiteral("/$$$$") +
                       QStringLiteral("%1").arg(ContatoreCopie, 4, 10, QLatin1Char('0'));
        if (!estensione.isEmpty())
            nome += QLatin1Char('.') + estensione;
        if (QFile::exists(nome))
            continue;
        QFile riservato(nome);
        // NewOnly fails on a file that exists, so a name taken since the test above is not
        // overwritten.
        if (riservato.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
            riservato.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            return nome;
        }
        // A name that exists by now was taken in the meantime, and the loop tries the next number.
        // Another failure, such as a folder that cannot be written, could repeat for number after
        // number without end, so it is thrown.
        if (!QFile::exists(nome))
            throw std::runtime_error(riservato.errorString().toStdString());
    }
}

// The library writes the copy through a file of its own renamed over ours: the mode is put back.
void soloUtente(const QString &copia)
{
    QFile::setPermissions(copia, QFile::ReadOwner | QFile::WriteOwner);
}

// The readable copy of a compressed and/or encrypted stored file. False (the copy removed at
// once) when it cannot be made or the user stops.
bool faiCopia(QString &percorso, const QString &copia, bool compresso, bool criptato)
{
    // A compressed file is unpacked into the copy and then, if needed, decrypted there; a file
    // that is only encrypted is decrypted straight from the stored file into the copy. percorso
    // changes only at the end, so after a failure it still names the stored file.
    QString sorgente = percorso;
    QString destinazione = copia;
    bool ok = true;
    if (compresso) {
        const QString errore = DecomprimiFile(sorgente, destinazione);
        if (!errore.isEmpty()) {
            ui::MsgBox(Testo(262) + errore, ui::vbOKOnly, ui::ProductName);
            ok = false;
        } else {
            sorgente = copia;
            destinazione.clear();
            // ProteggiDocumento encrypts before it compresses, so the encryption may show only
            // once the outer layer is off. The answer taken from the packed file is replaced by a
            // test of the unpacked one, as in ripristina.
            criptato = Velmora32::IsEncoded(copia) != 0;
        }
    }
    if (ok && criptato)
        ok = DecrittografaFile(sorgente, destinazione);
    if (!ok) {
        QFile::remove(copia);
        return false;
    }
    soloUtente(copia);
    percorso = copia;
    return true;
}

// The stored file made plain for good.
bool ripristina(const QString &percorso, bool compresso, bool criptato)
{
    QString sorgente = percorso;
    QString inPosto;
    if (compresso) {
        const QString errore = DecomprimiFile(sorgente, inPosto);
        if (!errore.isEmpty()) {
            ui::MsgBox(Testo(496) + errore, ui::vbOKOnly, ui::ProductName);
            return false;
        }
        criptato = Velmora32::IsEncoded(percorso) != 0;
    }
    return !criptato || DecrittografaFile(sorgente, inPosto);
}

} // namespace

// Returns the sum of what was done: 1 for encryption, 2 for compression, so 3 for both and 0 for
// neither. Encryption comes first, and its failure ends the call before compression; a compression
// that fails after it still leaves 1.
int ProteggiDocumento(QString &Percorso, const QString &Password, bool &Crittografa, bool &Comprimi)
{
    Percorso = Percorso.trimmed();
    // Trimmed here as in DecrittografaFile: both must treat the password alike, or one typed with
    // outer spaces would not open the file again.
    const QString password = Password.trimmed();
    int esito = 0;
    if (Crittografa) {
        const qint32 r = conAvanzamento(Percorso, Testo(644), [&] {
            return Velmora32::Encode(Percorso, password, kAvanzamento);
        });
        const QString testo = MainApi2::DescrizioneEsitoCodifica(r);
        if (!testo.isEmpty()) {
            ui::MsgBox(Testo(264) + testo, ui::vbExclamation, ui::ProductName);
            return 0;
        }
        esito = 1;
    }
    if (Comprimi) {
        const qint32 r = conAvanzamento(Percorso, QStringLiteral("Compressione Documenti"), [&] {
            return Velmora32::Zip(Percorso, QString(), kAvanzamento);
        });
        const QString testo = Generiche::ErroreCompressione(r);
        if (testo.isEmpty())
            esito += 2;
        else
            ui::MsgBox(Testo(263) + QLatin1Char(' ') + testo, ui::vbOKOnly, ui::ProductName);
    }
    return esito;
}

// On success Percorso names a file that can be read: the stored one if it is plain already, a
// copy, or the stored one made plain. CD and RE units and printing get a copy without a question;
// otherwise the user chooses in FrmAvvisa.
bool PreparaCopiaLettura(QString &Percorso, const QString &Provenienza, const QString &TipoUnita,
                         const QString &Modo)
{
    Q_UNUSED(Provenienza);
    Percorso = Percorso.trimmed();
    const bool compresso = Velmora32::IsZipped(Percorso) != 0;
    const bool criptato = Velmora32::IsEncoded(Percorso) != 0;
    bool copia = TipoUnita == QLatin1String("CD") || TipoUnita == QLatin1String("RE") ||
                 Modo == QLatin1String("STAMPA");
    if (!copia && (compresso || criptato)) {
        FrmAvvisa *avviso = ui::Forms::create<FrmAvvisa>();
        avviso->Show(ui::vbModal);
        const bool ok = avviso->LastCommand == QLatin1String("OK");
        copia = avviso->ChkLettura->isChecked();
        avviso->Unload();
        if (!ok)
            return false;
    }
    if (!compresso && !criptato)
        return true;
    if (!copia)
        return ripristina(Percorso, compresso, criptato);
    return faiCopia(Percorso, nuovaCopia(Percorso), compresso, criptato);
}

// Returns the error text, empty on success, and shows nothing itself: faiCopia and ripristina put
// different texts before it.
QString DecomprimiFile(QString &Sorgente, QString &Destinazione)
{
    const qint32 r = conAvanzamento(Sorgente, Testo(1071), [&] {
        return Velmora32::UnZip(Sorgente, Destinazione, kAvanzamento);
    });
    return Generiche::ErroreCompressione(r);
}

// Asks for the password until it is accepted, the user cancels or another error occurs; each round
// makes a new dialog.
bool DecrittografaFile(QString &Sorgente, QString &Destinazione)
{
    for (;;) {
        PassWord *dialogo = ui::Forms::create<PassWord>();
        dialogo->LblVerificaPassword->hide();
        dialogo->TxtVerifica->hide();
        dialogo->Show(ui::vbModal);
        if (dialogo->LastCommand != QLatin1String("OK")) {
            dialogo->Unload();
            return false;
        }
        const QString password = dialogo->TxtPassword->text().trimmed();
        dialogo->Unload();
        const qint32 r = conAvanzamento(Sorgente, Testo(1072), [&] {
            return Velmora32::Decode(Sorgente, Destinazione, password, kAvanzamento);
        });
        if (r == Velmora32::CodeWrongPassword) {
            ui::MsgBox(Testo(397), ui::vbExclamation, ui::ProductName);
            continue;
        }
        const QString testo = MainApi2::DescrizioneEsitoCodifica(r);
        if (testo.isEmpty())
            return true;
        ui::MsgBox(Testo(265) + QLatin1Char(' ') + testo, ui::vbExclamation, ui::ProductName);
        return false;
    }
}

} // namespace MainApi

namespace MainApi2
{

// The empty text for codes not listed is what the callers take as success. The short numbers do
// not follow the codes: 5 gives 04 and 6 gives 05, because 4 has a text of its own.
QString DescrizioneEsitoCodifica(int Codice)
{
    switch (Codice) {
    case 1:
        return QStringLiteral(" 01 ");
    case 2:
        return QStringLiteral(" 02 ");
    case 3:
        return QStringLiteral(" 03 ");
    case 4:
        return MainApi::Testo(500);
    case 5:
        return QStringLiteral(" 04 ");
    case 6:
        return QStringLiteral(" 05 ");
    case 7:
        return MainApi::Testo(641);
    case 8:
        return MainApi::Testo(397);
    case 9:
        return MainApi::Testo(316);
    default:
        return QString();
    }
}

void ApriAvanzamento(const QString &Testo, const QString &Stato)
{
    FrmIndexTime *finestra = ui::Forms::instance<FrmIndexTime>();
    finestra->Cancella = false;
    finestra->ProgressBar1->setRange(0, 100);
    finestra->ProgressBar1->setValue(0);
    finestra->List1->addItem(Testo);
    finestra->LblStatus->setText(Stato);
    finestra->Show();
}

void NotificaAvanzamento(qint32 Percentuale, qint32 &Annulla)
{
    FrmIndexTime *finestra = ui::Forms::loadedInstance<FrmIndexTime>();
    // Only a window already loaded is used, so a report without one is dropped.
    if (!finestra)
        return;
    finestra->ProgressBar1->setValue(Percentuale);
    // The window is application-modal: its own events run, input to the others is held back.
    QCoreApplication::processEvents();
    // Tested after the events have run, so a stop chosen during this report counts at once. The
    // inversion turns an Annulla of 0 into -1, which goes back through the reference.
    if (finestra->Cancella)
        Annulla = ~Annulla;
}

void ChiudiAvanzamento()
{
    ui::Forms::unload<FrmIndexTime>();
}

} // namespace MainApi2
