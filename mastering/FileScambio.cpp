/*
 * Decodes a whole exchange file, splits it into lines, and takes document codes or a sequence of
 * values from them. CodiciImport and ElencoVolumi both start from RigheScambio; only ElencoVolumi
 * passes its lines through CampoScambio. Its readers share one position that moves a line per
 * call, so they must be called in file order: Stato, Numero, then Cartella for each volume.
 */
#include "mastering/FileScambio.h"

#include "common/VbNumbers.h"

#include <QFile>
#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <stdexcept>

namespace Master
{

QString DecodificaTesto(const QByteArray &byte)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Assigning to a QString runs the decoding, so hasError() means something only after this
    // line.
    const QString testo = utf8(byte);
    if (!utf8.hasError())
        return testo;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? cp1252(byte) : QString::fromLatin1(byte);
}

QString CampoScambio(const QString &riga)
{
    qsizetype i = 0;
    while (i < riga.size() && (riga.at(i) == QLatin1Char(' ') || riga.at(i) == QLatin1Char('\t')))
        ++i;
    if (i < riga.size() && riga.at(i) == QLatin1Char('"')) {
        const qsizetype fine = riga.indexOf(QLatin1Char('"'), i + 1);
        // There is no escape for a quote: "a,b",c gives a,b and an unclosed field runs to the
        // line's end.
        return fine < 0 ? riga.mid(i + 1) : riga.mid(i + 1, fine - i - 1);
    }
    const qsizetype virgola = riga.indexOf(QLatin1Char(','), i);
    return virgola < 0 ? riga.mid(i) : riga.mid(i, virgola - i);
}

QStringList RigheScambio(const QByteArray &byte)
{
    QStringList righe = DecodificaTesto(byte).split(QLatin1Char('\n'));
    // Splitting an empty file gives one empty string, so this also makes its list empty.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast(); // the end of the last line is no line of its own
    for (QString &r : righe)
        if (r.endsWith(QLatin1Char('\r')))
            r.chop(1);
    return righe;
}

QList<std::int32_t> CodiciImport(const QByteArray &byte)
{
    QList<std::int32_t> codici;
    QSet<std::int32_t> visti;
    for (const QString &riga : RigheScambio(byte)) {
        qsizetype i = 0;
        while (i < riga.size() && riga.at(i) == QLatin1Char(' '))
            ++i;
        const double valore = vb::Val(riga.mid(i, 10));
        if (!std::isfinite(valore) || valore < -2147483648.0 || valore > 2147483647.0)
            continue;
        const std::int32_t codice = vb::CLng(valore);
        if (codice == 0 || visti.contains(codice))
            continue;
        visti.insert(codice);
        codici.append(codice);
    }
    return codici;
}

bool ElencoVolumi::Apri(const QString &percorso)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Carica(file.readAll());
    return true;
}

void ElencoVolumi::Carica(const QByteArray &byte)
{
    righe_ = RigheScambio(byte);
    // Loading again restarts the reading at the first line.
    posizione_ = 0;
}

QString ElencoVolumi::prossima()
{
    if (posizione_ >= righe_.size())
        throw std::runtime_error("volumes.log: input past end of file");
    // The position advances before any conversion, so a Numero that throws has still consumed its
    // line.
    return CampoScambio(righe_.at(posizione_++));
}

double ElencoVolumi::Stato()
{
    return vb::Val(prossima());
}

std::int16_t ElencoVolumi::Numero()
{
    return vb::CInt(vb::Val(prossima()));
}

QString ElencoVolumi::Cartella()
{
    QString cartella = prossima().trimmed();
    // The length test keeps a lone "/", the root folder, from becoming empty.
    if (cartella.size() > 1 &&
        (cartella.endsWith(QLatin1Char('/')) || cartella.endsWith(QLatin1Char('\\'))))
        cartella.chop(1);
    return cartella;
}

} // namespace Master
