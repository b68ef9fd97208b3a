// The scanner source of the main window's hidden imaging control: which source is used, whether
// it answers, and the selection dialog.
#include "imaging/LEAD.h"

#include "platform/registry/Registry.h"
#include "platform/scan/Scanner.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Screen.h"

#include <QInputDialog>
#include <QStringList>

#include <memory>

namespace LEAD
{

namespace
{

// SelezionaSorgente returns these in the same int as the error codes of scan::Scanner::sources,
// which pass through unchanged; 0 means a source was stored.
constexpr int kNessunaSorgente = 20082;
constexpr int kAnnullato = 20090;

const QString kSezione = QStringLiteral("Scanner");
const QString kChiave = QStringLiteral("Sorgente");

// The trim drops the joining space when vendor or model is empty: "Acme", "X1" and "ac0" give
// "Acme X1 (ac0)", while a source with neither shows its bare name.
QString descrizione(const scan::Source &s)
{
    QString testo = (s.vendor + QLatin1Char(' ') + s.model).trimmed();
    if (testo.isEmpty())
        return s.name;
    return testo + QStringLiteral(" (") + s.name + QLatin1Char(')');
}

} // namespace

QString SorgenteScanner()
{
    return registry::getSetting(kSezione, kChiave, QString());
}

bool VerificaTwain()
{
    // Declared outside the if so that the hourglass lasts until the function returns, through
    // verify(); without a main window it stays null.
    std::unique_ptr<ui::WaitCursor> attesa;
    if (ui::MdiForm *main = ui::Forms::mainForm())
        attesa = std::make_unique<ui::WaitCursor>(*main, ui::vbArrowHourglass);
    scan::Scanner scanner;
    scanner.setSource(SorgenteScanner());
    return scanner.verify() == 0;
}

int SelezionaSorgente(QWidget *Proprietario)
{
    QList<scan::Source> sorgenti;
    if (const int errore = scan::Scanner::sources(sorgenti))
        return errore;
    if (sorgenti.isEmpty())
        return kNessunaSorgente;
    QStringList voci;
    // Stays 0, preselecting the first entry, when no listed source matches the saved name.
    int attuale = 0;
    for (const scan::Source &s : sorgenti) {
        // Tested before the append, when the size of voci is still the index this entry will get.
        if (s.name == SorgenteScanner())
            attuale = int(voci.size());
        voci << descrizione(s);
    }
    const QString titolo = QStringLiteral("Select Source");
    const QVariant scelta =
        ui::AskCustom(QStringLiteral("SelezionaSorgente"), titolo, voci.join(QLatin1Char('\n')),
                      [&]() -> QVariant {
                          bool ok = false;
                          const QString voce = QInputDialog::getItem(Proprietario, titolo,
                                                                     QStringLiteral("Sources:"),
                                                                     voci, attuale, false, &ok);
                          // An invalid QVariant marks a cancel, since index 0 is a real choice.
                          return ok ? QVariant(int(voci.indexOf(voce))) : QVariant();
                      });
    // The answer is the index of the chosen source; anything else is a cancel.
    bool ok = false;
    const int indice = scelta.toInt(&ok);
    if (!scelta.isValid() || !ok || indice < 0 || indice >= sorgenti.size())
        return kAnnullato;
    // Stores the name, not the label shown, because the preselection and setSource work with it; a
    // cancel returns earlier and keeps the previous setting.
    registry::saveSetting(kSezione, kChiave, sorgenti.at(indice).name);
    return 0;
}

} // namespace LEAD
