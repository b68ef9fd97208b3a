// Errors of the database layer. Every failure is thrown as db::Error, carrying the number and the
// description that the engine the program was written for gave (the numbers the program tests:
// 3021 no current record, 3022 duplicate key, 3024 file not found, 3163 field too small,
// 3186/3197/3260 locked or changed by another user, 3376 no such table ...), and also recorded in
// the engine's error collection (DBEngine::Errors()). Using an object that was never set (a
// default-constructed handle) throws run-time error 91.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <exception>

namespace db
{

// The numbers the layer raises.
namespace err
{
constexpr int ObjectNotSet = 91;          // object variable not set
constexpr int InvalidArgument = 3001;     // invalid argument
constexpr int TableExists = 3010;         // table already exists
constexpr int ObjectNotFound = 3011;      // linked table: source object not found
constexpr int ObjectExists = 3012;        // an object of that name already exists
constexpr int NoCurrentIndex = 3019;      // Seek without an index
constexpr int UpdateWithoutEdit = 3020;   // Update or field assignment without AddNew/Edit
constexpr int NoCurrentRecord = 3021;     // no current record
constexpr int DuplicateKey = 3022;        // duplicate value in a unique index
constexpr int FileNotFound = 3024;        // could not find file
constexpr int DiskFull = 3026;            // not enough space on disk
constexpr int ReadOnly = 3027;            // database or object is read-only
constexpr int NoTransaction = 3034;       // commit or rollback without BeginTrans
constexpr int OutOfResources = 3035;      // system resource exceeded
constexpr int DiskError = 3043;           // disk or network error
constexpr int InvalidPath = 3044;         // not a valid path
constexpr int FileInUse = 3045;           // could not use the file: already in use
constexpr int Corrupt = 3049;             // cannot open database: may be corrupt
constexpr int CannotOpen = 3051;          // cannot open the file (opened exclusively, permission)
constexpr int CannotExecuteSelect = 3065; // Execute on a select query
constexpr int SyntaxError = 3075;         // syntax error in an expression or statement
constexpr int TooFewParameters = 3061;    // unknown name or missing parameter
constexpr int ExtraCharacters = 3142;     // characters after the end of the statement
constexpr int FieldTooSmall = 3163;       // value longer than the field's width
constexpr int RecordDeleted = 3167;       // the record is deleted
constexpr int CouldNotSave = 3186;        // could not save: locked by another user
constexpr int DataChanged = 3197;         // data changed by another user since it was read
constexpr int DatabaseExists = 3204;      // database already exists
constexpr int InvalidOperation = 3219;    // invalid operation
constexpr int NotSupported = 3251;        // operation not supported for this type of object
constexpr int Locked = 3260;              // could not update: currently locked
constexpr int TableLocked = 3262;         // could not lock table: in use by another user
constexpr int ItemNotFound = 3265;        // item not found in this collection
constexpr int AlterSyntax = 3290;         // syntax error in ALTER TABLE
constexpr int FieldDefinition = 3292;     // syntax error in a field definition
constexpr int RequiredField = 3314;       // a required field holds Null
constexpr int ValidationRule = 3317;      // a value breaks a validation rule
constexpr int UnrecognizedFormat = 3343;  // not a database
constexpr int NumericOverflow = 3349;     // number out of the field's range
constexpr int IndexExists = 3375;         // the table already has an index of that name
constexpr int NoSuchTable = 3376;         // table does not exist
constexpr int ObjectInvalid = 3420;       // object invalid or no longer set (closed)
constexpr int ConversionError = 3421;     // data type conversion error
constexpr int TypeMismatch = 3464;        // data type mismatch
constexpr int NotAnIndex = 3800;          // not an index in this table
} // namespace err

class Error : public std::exception
{
public:
    Error(int number, const QString &description, const QString &source = QString());

    int Number() const { return number_; }
    QString Description() const { return description_; }
    QString Source() const { return source_; }
    const char *what() const noexcept override { return what_.constData(); }

private:
    int number_;
    QString description_;
    QString source_;
    QByteArray what_;
};

// The engine's error collection: the errors of the last operation that failed. The last item is
// the error that was thrown.
class ErrorCollection
{
public:
    int Count() const { return int(items_.size()); }
    const Error &Item(int index) const;
    const Error &operator[](int index) const { return Item(index); }
    void clear() { items_.clear(); }
    void record(const Error &e);

private:
    QList<Error> items_;
};

// The standard description of an error number (Jet's wording), with %1 filled by `arg`.
QString errorText(int number, const QString &arg = QString());

// Records the error in DBEngine::Errors() and throws it.
[[noreturn]] void raise(int number, const QString &arg = QString(),
                        const QString &source = QString());
[[noreturn]] void raiseText(int number, const QString &description,
                            const QString &source = QString());

} // namespace db
