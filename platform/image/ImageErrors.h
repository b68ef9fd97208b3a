#pragma once
// Error codes of the imaging control and their fixed English texts. Methods return 0 on success
// and one of these codes on failure; the scanner layer uses the same numbering for its errors.

#include <QString>
#include <stdexcept>

namespace image
{

enum ErrorCode : int {
    Success = 0,
    ErrFailure = 20000,       // general failure
    ErrNoMemory = 20001,      // not enough memory
    ErrInvalidBitmap = 20002, // no image where one is needed
    ErrNoMemory2 = 20003,
    ErrSeek = 20004,
    ErrWrite = 20005,        // writing the file failed
    ErrFileNotFound = 20006, // the file does not exist
    ErrRead = 20007,         // reading the file failed (truncated or corrupt data)
    ErrInvalidFilename = 20008,
    ErrInvalidFormat = 20009, // not an image we read, or a format we have no coder for
    ErrInvalidSize = 20011,   // invalid width/height
    ErrSubTypeNotSupported = 20012,
    ErrInvalidParameter = 20013,
    ErrCannotOpen = 20014, // the file cannot be opened (permissions, missing folder)
    ErrUnknownCompression = 20015,
    ErrInvalidQFactor = 20021,
    ErrInvalidCompression = 20023,
    ErrInvalidBits = 20027,
    ErrUserAbort = 20029, // the operation was stopped from the progress event
    // Scanner errors.
    ErrTwainNoSourceManager = 20079,
    ErrTwainFailure = 20080,
    ErrTwainNoMemory = 20081,
    ErrTwainNoSource = 20082,
    ErrTwainMaxConnections = 20083,
    ErrTwainBadProtocol = 20084,
    ErrTwainBadCapability = 20085,
    ErrTwainBadProtocolCombination = 20086,
    ErrTwainBadValue = 20087,
    ErrTwainSequence = 20088,
    ErrTwainBadDestination = 20089,
    ErrTwainCancelled = 20090,
};

// The English text of an error code; an empty text for a code the table does not list.
QString errorText(long long code);
// The same for a value given as text: it is compared as a number; text that is not a whole
// number gives an empty text.
QString errorText(const QString &code);

// Raised by the control's methods while its method-error switch is on.
class ImageError : public std::runtime_error
{
public:
    explicit ImageError(int code);
    int code() const { return code_; }

private:
    int code_;
};

} // namespace image
