/*
 * Converts the exchange files between bytes and values, keeping no state between calls. The
 * readers decode the bytes and split them into lines, then take fields or fixed parts of each line
 * and check the numbers against a range. Malformed input shows up as defaults, flags or skipped
 * lines, so callers must look at modoValido and completo. The writers test their texts for control
 * characters before building anything, and quote fields where the reading rule needs it.
 */
#include "mastering/scambio/FileScambio.h"

#include "common/Percorsi.h"
#include "common/VbNumbers.h"

#include <QSet>
#include <QStringDecoder>

#include <cmath>
#include <limits>

namespace Master
{

QString Decodifica(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
    // waiting for more input. hasError() has to be asked after the conversion.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString testo = utf8(bytes);
    if (!utf8.hasError())
        return testo;
    QStringDecoder cp1252("windows-1252");
    // The codec may be absent from the Qt build; Latin-1, which accepts any byte, is then the last
    // resort.
    if (cp1252.isValid())
        return cp1252(bytes);
    return QString::fromLatin1(bytes);
}

QStringList Righe(const QString &testo)
{
    QStringList righe = testo.split(QLatin1Char('\n'));
    // Only the empty piece after the final line end is dropped; blank lines elsewhere stay, so
    // positions in the list match the file. An empty text gives no lines, hence value(0) in the
    // readers.
    if (!righe.isEmpty() && righe.last().isEmpty())
        righe.removeLast();
    for (QString &r : righe)
        if (r.endsWith(QLatin1Char('\r')))
            r.chop(1);
    return righe;
}

QStringList Campi(const QString &riga)
{
    QStringList campi;
    qsizetype i = 0;
    const qsizetype n = riga.size();
    // Each round reads one field and stops on its comma or at the end. The line "a,b" x, c with
    // the first three characters quoted gives the fields a,b and c; a line ending with a comma
    // gives a last empty field, and an empty line one empty field.
    for (;;) {
        while (i < n && riga.at(i) == QLatin1Char(' '))
            ++i;
        QString campo;
        if (i < n && riga.at(i) == QLatin1Char('"')) {
            const qsizetype fine = riga.indexOf(QLatin1Char('"'), i + 1);
            // Without a closing quote the field takes the rest of the line.
            const qsizetype stop = fine < 0 ? n : fine;
            campo = riga.mid(i + 1, stop - i - 1);
            i = stop < n ? stop + 1 : n;
            // What follows the closing quote up to the comma belongs to no field.
            const qsizetype virgola = riga.indexOf(QLatin1Char(','), i);
            i = virgola < 0 ? n : virgola;
        } else {
            const qsizetype virgola = riga.indexOf(QLatin1Char(','), i);
            const qsizetype stop = virgola < 0 ? n : virgola;
            campo = riga.mid(i, stop - i);
            i = stop;
        }
        campi << campo;
        if (i >= n)
            break;
        ++i; // the comma
    }
    return campi;
}

QString PrimoCampo(const QString &riga)
{
    return Campi(riga).value(0);
}

QString CampoScritto(const QString &valore)
{
    // Unquoted, "/a,b" would read back as "/a", and leading blanks would be lost.
    if (valore.contains(QLatin1Char(',')) || valore.startsWith(QLatin1Char(' ')) ||
        valore.startsWith(QLatin1Char('"')))
        return QLatin1Char('"') + valore + QLatin1Char('"');
    return valore;
}

namespace
{

// The whole number a text begins with, halves to the even neighbour; none when it does not fit.
std::optional<std::int64_t> intero(const QString &testo, std::int64_t minimo, std::int64_t massimo)
{
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The range is checked while the
    // value is still a double, because converting one that does not fit is undefined.
    const double v = vb::RoundHalfEven(vb::Val(testo));
    if (!std::isfinite(v) || v < double(minimo) || v > double(massimo))
        return std::nullopt;
    return std::int64_t(v);
}

QString senzaBarraFinale(QString cartella)
{
    cartella = cartella.trimmed();
    // The length test keeps a lone "/", which would otherwise become an empty path.
    if (cartella.size() > 1 && cartella.endsWith(QLatin1Char('/')))
        cartella.chop(1);
    return cartella;
}

} // namespace

QString NomeUscita(Uscita u)
{
    switch (u) {
    case Uscita::Immagini:
        return QStringLiteral("immagini");
    case Uscita::Dischi:
        return QStringLiteral("dischi");
    case Uscita::Cartelle:
        break;
    }
    return QStringLiteral("cartelle");
}

Passa LeggiPassa(const QByteArray &bytes)
{
    Passa p;
    const QStringList righe = Righe(Decodifica(bytes));
    const QStringList campi = Campi(righe.value(0));
    const QString primo = campi.value(0);
    // Splits at the first ";": "/srv/out;2" gives the destination "/srv/out" and mode 2.
    const qsizetype punto = primo.indexOf(QLatin1Char(';'));
    const QString modo = punto < 0 ? primo : primo.mid(punto + 1);
    if (punto >= 0)
        p.destinazione = primo.left(punto);
    const std::optional<std::int64_t> m = intero(modo, -32768, 32767);
    p.modoValido = m.has_value();
    // -1 is also a mode that can be read from the file, so only modoValido tells an unreadable one
    // apart.
    p.modo = m ? int(*m) : -1;
    // An absent or unknown name leaves the default, folders.
    const QString uscita = campi.value(1).trimmed().toLower();
    if (uscita == QLatin1String("immagini"))
        p.uscita = Uscita::Immagini;
    else if (uscita == QLatin1String("dischi"))
        p.uscita = Uscita::Dischi;
    // A size outside 1 to 1048576 megabytes leaves 0, meaning not given; 700 becomes 734003200
    // bytes.
    if (const std::optional<std::int64_t> mb = intero(campi.value(2), 1, 1 << 20))
        p.dimensioneVolume = *mb * kMegabyte;
    return p;
}

QByteArray ScriviPassa(const Passa &p)
{
    if (Generiche::CaratteriDiControllo(p.destinazione))
        return {};
    // Destination and mode are quoted together, as the reader takes them from one field. The size
    // is written in whole megabytes, dropping any remainder.
    const QString riga = CampoScritto(p.destinazione + QLatin1Char(';') + QString::number(p.modo)) +
                         QLatin1Char(',') + NomeUscita(p.uscita) + QLatin1Char(',') +
                         QString::number(p.dimensioneVolume / kMegabyte) + QStringLiteral("\r\n");
    return riga.toUtf8();
}

QString RigaExportScritta(std::int32_t codice, const QString &prefisso, const QString &percorso)
{
    if (Generiche::CaratteriDiControllo(prefisso) || Generiche::CaratteriDiControllo(percorso))
        return {};
    // Slashes are stripped on both sides of the join so that only the marker's remain: code 7,
    // "/media/cd/" and "/docs/a.txt" give "7 /media/cd/./docs/a.txt".
    QString memorizzato = percorso.trimmed();
    while (memorizzato.startsWith(QLatin1Char('/')))
        memorizzato.remove(0, 1);
    QString unita = prefisso.trimmed();
    while (unita.endsWith(QLatin1Char('/')))
        unita.chop(1);
    return QString::number(codice) + QLatin1Char(' ') + unita + QLatin1String(kMarcaPercorso) +
           memorizzato;
}

QList<RigaExport> LeggiExport(const QByteArray &bytes)
{
    QList<RigaExport> righe;
    for (const QString &riga : Righe(Decodifica(bytes))) {
        const QString t = riga.trimmed();
        // Only the first blank separates, so the path may hold blanks itself.
        const qsizetype spazio = t.indexOf(QLatin1Char(' '));
        if (spazio <= 0)
            continue;
        bool ok = false;
        const std::int32_t codice = t.left(spazio).toInt(&ok);
        const QString percorso = t.mid(spazio + 1).trimmed();
        if (!ok || codice <= 0 || percorso.isEmpty())
            continue;
        RigaExport r;
        r.codice = codice;
        r.percorso = percorso;
        const qsizetype marca = percorso.indexOf(QLatin1String(kMarcaPercorso));
        // Skips the marker's three characters; a line without the marker is still kept, with the
        // stored path empty.
        if (marca >= 0)
            r.percorsoMemorizzato = percorso.mid(marca + 3);
        righe << r;
    }
    return righe;
}

ListaVolumi LeggiListaVolumi(const QByteArray &bytes)
{
    ListaVolumi e;
    const QStringList righe = Righe(Decodifica(bytes));
    e.stato = vb::Val(PrimoCampo(righe.value(0)));
    if (!std::isfinite(e.stato))
        e.stato = 0;
    // Without a second line there is no count: numero stays 0 and completo tells the caller why.
    if (righe.size() < 2) {
        e.completo = false;
        return e;
    }
    const std::optional<std::int64_t> n = intero(PrimoCampo(righe.at(1)), -32768, 32767);
    if (!n) {
        e.completo = false;
        return e;
    }
    e.numero = int(*n);
    for (int i = 0; i < e.numero; ++i) {
        // Folders start at the third line. A count of 3 with two folders keeps both, leaves numero
        // at 3 and clears completo.
        if (2 + i >= righe.size()) {
            e.completo = false;
            break;
        }
        e.cartelle << senzaBarraFinale(PrimoCampo(righe.at(2 + i)));
    }
    return e;
}

QByteArray ScriviVolumi(int stato, const QStringList &cartelle)
{
    // Every folder is checked before any text is built, so one bad name refuses the whole list.
    for (const QString &c : cartelle)
        if (Generiche::CaratteriDiControllo(c))
            return {};
    QString testo = QString::number(stato) + QStringLiteral("\r\n") +
                    QString::number(cartelle.size()) + QStringLiteral("\r\n");
    for (const QString &c : cartelle)
        testo += CampoScritto(c) + QStringLiteral("\r\n");
    return testo.toUtf8();
}

QList<std::int32_t> LeggiCodiciImport(const QByteArray &bytes)
{
    QList<std::int32_t> codici;
    QSet<std::int32_t> visti;
    for (const QString &riga : Righe(Decodifica(bytes))) {
        qsizetype i = 0;
        while (i < riga.size() && riga.at(i) == QLatin1Char(' '))
            ++i;
        const std::optional<std::int64_t> codice =
            intero(riga.mid(i, 10), 1, std::numeric_limits<std::int32_t>::max());
        // The set finds repeats while the list keeps the order of first appearance; values outside
        // 1 to the 32-bit maximum are skipped.
        if (!codice || visti.contains(std::int32_t(*codice)))
            continue;
        visti.insert(std::int32_t(*codice));
        codici << std::int32_t(*codice);
    }
    return codici;
}

QByteArray RigaImport(std::int32_t codice, const QString &percorso)
{
    if (Generiche::CaratteriDiControllo(percorso))
        return {};
    // Code 42 is written after eight blanks; the largest 32-bit code has exactly ten digits, so a
    // positive code always fits.
    return (QString::number(codice).rightJustified(10, QLatin1Char(' ')) + percorso +
            QStringLiteral("\r\n"))
        .toUtf8();
}

} // namespace Master
