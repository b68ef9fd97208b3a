// Reading a text printout line by line.
#include "printouts/Praxo.h"

#include "platform/fulltext/TextExtractor.h"

#include <QIODevice>

#include <algorithm>
#include <stdexcept>

namespace Praxo
{

QString LeggiRiga(QIODevice &NumeroFile, std::int64_t &Posizione)
{
    const std::int64_t lunghezza = NumeroFile.size();
    // Past the end the result is empty and the position does not move.
    if (Posizione > lunghezza)
        return QString();
    QByteArray letti;
    qsizetype fine = -1;
    std::int64_t prossimo = Posizione;
    while (fine < 0 && prossimo <= lunghezza) {
        // Positions count from 1, seek() from 0.
        if (!NumeroFile.seek(prossimo - 1))
            throw std::runtime_error(NumeroFile.errorString().toStdString());
        const QByteArray pezzo =
            NumeroFile.read(std::min<std::int64_t>(512, lunghezza - prossimo + 1));
        if (pezzo.isEmpty())
            throw std::runtime_error(NumeroFile.errorString().isEmpty()
                                         ? std::string("Input past end of file")
                                         : NumeroFile.errorString().toStdString());
        // The offset within the chunk becomes one within the whole line, so this must precede the
        // append. For a line from position 1 with its line feed at byte 601: 88 + 512 = 600, and
        // the next line starts at 1 + 600 + 1 = 602.
        fine = pezzo.indexOf('\n');
        if (fine >= 0)
            fine += letti.size();
        letti += pezzo;
        prossimo += pezzo.size();
    }
    if (fine < 0) {
        Posizione = lunghezza + 1;
        return velmora::fulltext::decodePlainText(letti);
    }
    Posizione += fine + 1;
    // Bytes read beyond the line feed are dropped here and read again by the next call.
    return velmora::fulltext::decodePlainText(letti.left(fine));
}

QString TogliFineRiga(const QString &Testo)
{
    return Testo.endsWith(QChar(13)) ? Testo.chopped(1) : Testo;
}

} // namespace Praxo
