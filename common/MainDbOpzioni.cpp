/*
 * Holds the option variables that other modules read and write directly, and registers the reset
 * that returns them to their start-up values. The functions below keep no state: they check a
 * field list, fit a text to a length and give a month's days.
 */
#include "common/MainDbOpzioni.h"

#include "common/StatoModuli.h"
#include "common/TextWidth.h"

#include <QDate>
#include <QSet>

namespace MainDb
{

QString CartellaDati;
QString CartellaAppo;

bool ProponiCartella = false;
bool ProponiTitolo = false;
bool ProponiTipoDocumento = false;
bool UndoImmagine = false;
QString ModoCrittografia;
QString ModoCompressione;
bool UsaWordPad = false;
bool MostraListaDoc = false;
bool MantieniDati = false;

std::array<QString, 16> CampiTitolo;
std::array<QString, 16> CampiSelect;
std::array<QString, 16> CampiDataField;
std::array<QString, 16> CampiOrdinamento;
std::array<QString, 16> CampiJoin;
std::array<std::int16_t, 16> CampiLarghezza{};

QString CampiGriglia;
QString CampiAlbero;

QStringList ElencoEstensioni;
QStringList ElencoDescrEstensioni;

QString SeparatoriRicerca;

std::array<QString, 1001> ElencoPathArchivi;
std::array<QString, 1001> ElencoDescrArchivi;
int IndiceDatabase = 0;

namespace
{
// A variable added above needs its line here, or its value carries over from one test to the next.
// The reset leaves archive slots empty, not marked "*", and both extension lists without even
// their element 0.
const bool registrato = StatoModuli::registra([] {
    CartellaDati.clear();
    CartellaAppo.clear();
    ProponiCartella = ProponiTitolo = ProponiTipoDocumento = UndoImmagine = false;
    ModoCrittografia.clear();
    ModoCompressione.clear();
    UsaWordPad = MostraListaDoc = MantieniDati = false;
    for (auto *a : {&CampiTitolo, &CampiSelect, &CampiDataField, &CampiOrdinamento, &CampiJoin})
        a->fill(QString());
    CampiLarghezza.fill(0);
    CampiGriglia.clear();
    CampiAlbero.clear();
    ElencoEstensioni.clear();
    ElencoDescrEstensioni.clear();
    SeparatoriRicerca.clear();
    ElencoPathArchivi.fill(QString());
    ElencoDescrArchivi.fill(QString());
    IndiceDatabase = 0;
});
} // namespace

bool CampiRisultatoValidi(const QString &campi)
{
    if (campi.isEmpty())
        return false;
    QSet<int> seen;
    for (const QString &part : campi.split(QLatin1Char(','))) {
        // isDigit() also accepts digits of other scripts, so the comparison with '9' limits them
        // to ASCII. "4,01", "04, 01" and "04,,01" all fail on the length of a part.
        if (part.size() != 2 || !part.at(0).isDigit() || !part.at(1).isDigit() ||
            part.at(0).unicode() > '9' || part.at(1).unicode() > '9')
            return false;
        const int n = part.toInt();
        // Two digits alone are not enough: "00" and "15" fall outside the fields, and "01,01"
        // fails at its second part.
        if (n < 1 || n > NumeroCampi || seen.contains(n))
            return false;
        seen.insert(n);
    }
    return true;
}

QString TestoFisso(const QString &testo, int lunghezza)
{
    return common::fitChars(testo, lunghezza);
}

QString GiorniMese(int mese, int anno)
{
    // Keeps mese - 1 within the twelve elements of the array.
    if (mese < 1 || mese > 12)
        return QString();
    static const char *const giorni[12] = {"31", "28", "31", "30", "31", "30",
                                           "31", "31", "30", "31", "30", "31"};
    // The array holds 28 for February; 2024 gives "29", while 1900, no leap year, gives "28".
    if (mese == 2 && QDate::isLeapYear(anno))
        return QStringLiteral("29");
    return QString::fromLatin1(giorni[mese - 1]);
}

} // namespace MainDb
