/*
 * Turns the numeric error codes of the image control into English messages and packs a code with
 * its message into an exception. The numeric lookup does the real work: the text overload parses
 * its input and passes the number on, and the ImageError constructor calls the lookup to build its
 * what() string. Nothing here keeps state, so the calls can come in any order.
 */
#include "platform/image/ImageErrors.h"

namespace image
{

// Shared ranges are tested first, then the switch handles single codes. The parameter is 64 bits
// wide so that a large number parsed from text is not cut down to a known code: 4294987296 would
// become 20000 in 32 bits, but here it finds no message.
QString errorText(long long code)
{
    // Both ends are inclusive, so 20062 stops here while 20063 goes on to the switch. A case added
    // below for a code inside this range would never be reached.
    if (code >= 20030 && code <= 20062)
        return QStringLiteral("Internal Error - Call LEAD");
    // The neighbours 20073 and 20078 have messages of their own in the switch, so widening this
    // range would hide them.
    if (code >= 20074 && code <= 20077)
        return QStringLiteral("Premature end-of-line code");
    switch (code) {
    case 20000:
        return QStringLiteral("General failure");
    case 20001:
    case 20003:
        return QStringLiteral("Not enough memory available");
    case 20002:
        return QStringLiteral("Invalid bitmap handle");
    case 20004:
        return QStringLiteral("Error seeking to position");
    case 20005:
        return QStringLiteral("Error writing file");
    case 20006:
        return QStringLiteral("File not present - abort");
    case 20007:
        return QStringLiteral("Error reading file");
    case 20008:
        return QStringLiteral("Invalid filename specified");
    case 20009:
        return QStringLiteral("Invalid file format");
    case 20011:
        return QStringLiteral("Invalid width/height");
    case 20012:
        return QStringLiteral("Image format recognized, but sub-type not supported");
    case 20013:
        return QStringLiteral("Invalid parmameter passed");
    case 20014:
        return QStringLiteral("Not able to open file");
    case 20015:
        return QStringLiteral("Unknown compression format");
    case 20017:
        return QStringLiteral("VGA card only supports 256 colors (8 bit)");
    case 20018:
        return QStringLiteral("Printer error");
    case 20019:
        return QStringLiteral("Data CRC check error");
    case 20021:
        return QStringLiteral("Invalid QFactor specified");
    case 20022:
        return QStringLiteral("TARGA not installed");
    case 20023:
        return QStringLiteral("Invalid compression format");
    case 20024:
        return QStringLiteral("X origin specified invalid");
    case 20025:
        return QStringLiteral("Y origin specified invalid");
    case 20026:
        return QStringLiteral("Invalid video mode");
    case 20027:
        return QStringLiteral("Invalid bits/pixel");
    case 20028:
        return QStringLiteral("Invalid window size");
    case 20029:
        return QStringLiteral("Escape key pressed");
    case 20063:
    case 20064:
        return QStringLiteral("Fixed palette data not found");
    case 20065:
        return QStringLiteral("Stamp not found");
    case 20070:
        return QStringLiteral("Invalid group 3 code");
    case 20071:
        return QStringLiteral("Group3 code end of file");
    case 20072:
        return QStringLiteral("Group3 code end of code");
    case 20073:
        return QStringLiteral("Premature EOF at scanline");
    case 20078:
        return QStringLiteral("Bad version number");
    case 20079:
        return QStringLiteral("Twain source manager not found");
    case 20080:
        return QStringLiteral("Twain failure due to unknown causes");
    case 20081:
        return QStringLiteral("Twain not enough memory to perform operation");
    case 20082:
        return QStringLiteral("Twain no Data Source");
    case 20083:
        return QStringLiteral("Twain DS is connected to max possible apps");
    case 20084:
        return QStringLiteral("Twain DS or DSM reported error, app shouldn't");
    case 20085:
        return QStringLiteral("Twain unknown capability");
    case 20086:
        return QStringLiteral("Twain unrecognized MSG DG DAT combination");
    case 20087:
        return QStringLiteral("Twain data parameter out of range");
    case 20088:
        return QStringLiteral("Twain DG DAT MSG out of expected sequence");
    case 20089:
        return QStringLiteral("Twain unknown destination App/Src in DSM_Entry");
    case 20090:
        return QStringLiteral("Twain operation was cancelled");
    // Reached by 0 and by gaps in the numbering such as 20010, 20016 and 20066 to 20069. The null
    // string lets a caller test isEmpty() to learn that there is no message.
    default:
        return QString();
    }
}

// Reads decimal text, ignoring spaces around it: " 20009 " gives "Invalid file format". Empty
// text, or text such as "20009x", gives a null string, the same result as a number without a
// message.
QString errorText(const QString &code)
{
    bool ok = false;
    const long long n = code.trimmed().toLongLong(&ok);
    return ok ? errorText(n) : QString();
}

// Code 20009 gives the what() text "20009: Invalid file format"; a code without a message leaves
// nothing after the colon and space. The bare number is also kept in code_, so it need not be
// parsed back out of the text.
ImageError::ImageError(int code)
    : std::runtime_error(QStringLiteral("%1: %2").arg(code).arg(errorText(code)).toStdString()),
      code_(code)
{
}

} // namespace image
