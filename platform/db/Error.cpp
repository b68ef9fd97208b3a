/*
 * Turns an error number into a thrown db::Error and keeps the failure readable afterwards. raise
 * builds the description with errorText, which prefers a text set through setErrorText over the
 * built-in table, and hands it to raiseText; that puts the error in the process-wide collection
 * and then throws it. A replacement text must be set before the failure it is to describe, because
 * the description is built when the error is raised and not looked up again. The out-of-range
 * error of ErrorCollection::Item takes a shorter path: it is thrown without being recorded.
 */
#include "platform/db/Error.h"

#include "platform/db/Servers.h"

#include <QHash>

namespace db
{

namespace detail
{
// Hands out the one collection of the process by reference, made on the first call. KeepErrors
// relies on the reference: it copies the whole collection and later assigns the copy back through
// it.
ErrorCollection &engineErrors()
{
    static auto *errors = new ErrorCollection; // never destroyed (used while statics close)
    return *errors;
}
} // namespace detail

// what_ holds the finished UTF-8 text so that what() can return a pointer into it, good for as
// long as this Error lives. The number is filled in before the description, so a percent sign in
// the description is never taken for a placeholder. Error 3021 with "No current record." gives
// "3021: No current record."
Error::Error(int number, const QString &description, const QString &source)
    : number_(number), description_(description), source_(source),
      what_(QStringLiteral("%1: %2").arg(number).arg(description).toUtf8())
{
}

// Counts from 0, so after one recorded failure only index 0 is valid, and on an empty collection
// every index throws. The reference points into the list: copy the Error if it must outlast the
// next record or clear.
const Error &ErrorCollection::Item(int index) const
{
    // Throws directly instead of calling raise, which would record the new error and so wipe out
    // the very collection the caller is reading.
    if (index < 0 || index >= items_.size())
        throw Error(err::ItemNotFound, errorText(err::ItemNotFound), QStringLiteral("DAO.Errors"));
    return items_[index];
}

// Replaces the contents instead of adding to them, so Count() is 1 afterwards, however many errors
// came before.
void ErrorCollection::record(const Error &e)
{
    // The list is emptied before e is copied in, so e must not be a reference to an item of this
    // same collection; raiseText passes a local object.
    items_.clear();
    items_.append(e);
}

namespace
{

// The replacement texts by error number. Being a static inside the function, the table is made at
// first use and can be filled while other statics are still being set up.
QHash<int, QString> &givenTexts()
{
    static QHash<int, QString> texts;
    return texts;
}

} // namespace

// A later text for the same number replaces the earlier one, and an empty text takes the
// replacement away, so that errorText falls back to its built-in wording.
void setErrorText(int number, const QString &text)
{
    if (text.isEmpty())
        givenTexts().remove(number);
    else
        givenTexts().insert(number, text);
}

// Looks for a replacement text first, then in the built-in table, so a replacement also works for
// a number the table lacks. With no argument a placeholder becomes empty: ObjectNotFound then ends
// in "the object ''."
QString errorText(int number, const QString &arg)
{
    if (const auto given = givenTexts().constFind(number); given != givenTexts().cend())
        return given->contains(QLatin1String("%1")) ? given->arg(arg) : *given;
    // Built once, by the first call that gets past the replacement texts. The values stay plain
    // pointers to literals, and only the text asked for is made into a QString.
    static const QHash<int, const char *> texts = {
        {err::ObjectNotSet, "Object variable or With block variable not set"},
        {err::InvalidArgument, "Invalid argument."},
        {err::InsecureLogin,
         "The server %1 asked for the password in clear or as an MD5 hash, which can be read or "
         "guessed on the way: the password was not sent. To a server that has not proved its "
         "name the program answers only by SCRAM (scram-sha-256), which keeps the password off "
         "the network; but SCRAM alone does not prove who the server is: an impostor in its "
         "place can pass the exchange on to the real server, or guess a weak password from it. "
         "To be sure of the server, give the program its root certificate: it then connects "
         "only to a server whose certificate proves its name (verify-full)."},
        {err::ServerNotProved,
         "The server %1 did not prove that it is the server the archive names: its certificate "
         "does not match the root certificate of the settings, or it offers no TLS. Nothing was "
         "sent to it."},
        {err::ServerNotAccepted, "The server %1 was not confirmed: nothing was sent to it."},
        {err::CommitUnknown, "The server %1 did not confirm whether the last changes were "
                             "saved."},
        {err::ServerUnreachable, "The archive's server %1 cannot be reached; what was being "
                                 "done was not saved."},
        {err::NotPermitted,
         "Only the users holding the role %1 may change the structure of the archive on the "
         "server (its tables, the files the program keeps there and their upkeep): nothing was "
         "changed. Ask one of them, or the server's administrator, to do it."},
        {err::SettingHeld,
         "The configuration of the server %1 (its own, the database's or the user's role's) "
         "holds this session to a setting the program cannot set back, and with it the server "
         "would not keep what the program relies on: nothing was done. Ask the server's "
         "administrator to remove it (ALTER DATABASE ... RESET, ALTER ROLE ... RESET, or the "
         "server's configuration file):"},
        {err::ArchiveLost,
         "The server %1 ended the session that held the archive for this workstation alone (a "
         "restart, or its administrator): others may have worked on the archive since, so "
         "nothing more is written to it. Close the archive and open it again."},
        {err::CopyLockLost, "The server %1 ended the session that held the lock of the copy "
                            "being made there: the copy may have been dropped since as one that "
                            "stopped, and it was not marked."},
        {err::TableExists, "Table '%1' already exists."},
        {err::ObjectNotFound, "The database engine could not find the object '%1'."},
        {err::ObjectExists, "Object '%1' already exists."},
        {err::NoCurrentIndex, "Operation invalid without a current index."},
        {err::UpdateWithoutEdit, "Update or CancelUpdate without AddNew or Edit."},
        {err::NoCurrentRecord, "No current record."},
        {err::DuplicateKey,
         "The changes you requested to the table were not successful because they would create "
         "duplicate values in the index, primary key, or relationship. Change the data in the "
         "field or fields that contain duplicate data, remove the index, or redefine the index "
         "to permit duplicate entries and try again."},
        {err::FileNotFound, "Could not find file '%1'."},
        {err::DiskFull, "Not enough space on disk."},
        {err::ReadOnly, "Cannot update. Database or object is read-only."},
        {err::NoTransaction, "You tried to commit or rollback a transaction without first "
                             "beginning a transaction."},
        {err::OutOfResources, "System resource exceeded."},
        {err::DiskError, "Disk or network error."},
        {err::InvalidPath, "'%1' is not a valid path."},
        {err::FileInUse, "Could not use '%1'; file already in use."},
        {err::Corrupt, "Cannot open database '%1'. It may not be a database that your "
                       "application recognizes, or the file may be corrupt."},
        {err::CannotOpen, "The database engine cannot open the file '%1'. It is already opened "
                          "exclusively by another user, or you need permission to view its "
                          "data."},
        {err::CannotExecuteSelect, "Cannot execute a select query."},
        {err::SyntaxError, "Syntax error in query expression '%1'."},
        {err::TooFewParameters, "Too few parameters. Expected %1."},
        {err::ExtraCharacters, "Characters found after end of SQL statement."},
        {err::FieldTooSmall, "The field is too small to accept the amount of data you attempted "
                             "to add. Try inserting or pasting less data."},
        {err::RecordDeleted, "Record is deleted."},
        {err::CouldNotSave, "Could not save; currently locked by another user."},
        {err::DataChanged, "The database engine stopped the process because you and another "
                           "user are attempting to change the same data at the same time."},
        {err::DatabaseExists, "Database already exists."},
        {err::InvalidOperation, "Invalid operation."},
        {err::NotSupported, "Operation is not supported for this type of object."},
        {err::Locked, "Could not update; currently locked by another user."},
        {err::TableLocked, "Could not lock table '%1'; currently in use by another user."},
        {err::ItemNotFound, "Item not found in this collection."},
        {err::AlterSyntax, "Syntax error in ALTER TABLE statement."},
        {err::FieldDefinition, "Syntax error in field definition."},
        {err::RequiredField, "The field '%1' cannot contain a Null value because the Required "
                             "property for this field is set to True. Enter a value in this "
                             "field."},
        {err::ValidationRule, "One or more values are prohibited by the validation rule '%1' "
                              "set for the table."},
        {err::UnrecognizedFormat, "Unrecognized database format '%1'."},
        {err::NumericOverflow, "Numeric field overflow."},
        {err::IndexExists, "Table '%1' already has an index named '%2'."},
        {err::NoSuchTable, "Table '%1' does not exist."},
        {err::ObjectInvalid, "Object invalid or no longer set."},
        {err::ConversionError, "Data type conversion error."},
        {err::TypeMismatch, "Data type mismatch in criteria expression."},
        {err::NotAnIndex, "'%1' is not an index in this table."},
    };
    const auto it = texts.constFind(number);
    // An unlisted number still gets a description, and arg is dropped: 3999 gives "Reserved error
    // (3999); there is no message for this error."
    if (it == texts.cend())
        return QStringLiteral("Reserved error (%1); there is no message for this error.")
            .arg(number);
    QString text = QString::fromUtf8(it.value());
    // Tested before the lone %1, because a two-part text holds %1 as well and would otherwise get
    // the whole argument there. For IndexExists, "Orders\nByDate" gives "Table 'Orders' already
    // has an index named 'ByDate'."
    if (text.contains(QLatin1String("%2"))) {
        // Two-part arguments travel as "first\nsecond".
        const QStringList parts = arg.split(QLatin1Char('\n'));
        // value() gives an empty string for a part that is absent. Both parts go in with one call,
        // so a "%2" inside the first name is left as it is.
        return text.arg(parts.value(0), parts.value(1));
    }
    // QString::arg warns when a text has no placeholder, so an argument passed with a fixed text
    // is ignored here.
    if (text.contains(QLatin1String("%1")))
        return text.arg(arg);
    return text;
}

// The argument is merged into the description before anything is recorded, so the collection and
// the catcher see the same finished text.
void raise(int number, const QString &arg, const QString &source)
{
    raiseText(number, errorText(number, arg), source);
}

// Takes the description as given, without consulting the replacement texts. The error is recorded
// before the throw, so a handler already finds it in the collection, which keeps its own copy
// after the exception is gone.
void raiseText(int number, const QString &description, const QString &source)
{
    Error e(number, description, source.isEmpty() ? QStringLiteral("DAO") : source);
    detail::engineErrors().record(e);
    throw e;
}

} // namespace db
