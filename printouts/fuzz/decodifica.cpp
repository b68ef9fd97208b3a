// The text decoders the reader calls, for the fuzz target alone: one character per byte, as the
// real ones give for Windows-1252 data, without the full-text layer's other dependencies.
#include <QByteArray>
#include <QString>

namespace velmora::fulltext
{

QString decodeWindows1252(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

QString decodePlainText(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace velmora::fulltext
