// A transaction level as a scope, and the number and text of any failure, for code that keeps
// its work in one transaction and reports what went wrong:
//
//     db::Transaction t(ws);
//     ... changes ...
//     t.commit(); // an exception before this line rolls everything back
#pragma once

#include "platform/db/Dao.h"

#include <QString>

#include <exception>

namespace db
{

// Begins a transaction level on the workspace (BeginTrans); rolls it back on destruction unless
// commit() ran. Nests as the workspace's levels do (an inner scope is a savepoint).
//
// `locks` AsUsed (outermost scope only) locks each file as the transaction uses it, for work
// that writes a scratch file of its own while it reads the archive:
//
//     db::Transaction t(ws, db::TransactionLocks::AsUsed);
//     work.Execute("INSERT INTO Temp1 SELECT ... FROM <archive tables>");
//     t.commit(); // the scratch file commits alone; the archive was never write-locked
class Transaction
{
public:
    explicit Transaction(const Workspace &ws, TransactionLocks locks = TransactionLocks::AtBegin);
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    // Rolls back when still active (with the levels begun inside it and left open); never
    // throws, keeps the engine's error collection as it was.
    ~Transaction();
    // CommitTrans; throws db::Error like CommitTrans, and then stays active (commit again, or
    // let it roll back); afterwards inactive.
    void commit();
    // Rollback now (with the levels begun inside it and left open); afterwards inactive; a second
    // call does nothing.
    void rollback();
    bool isActive() const;

private:
    Workspace ws_;
    int level_ = 0; // the workspace's level this scope began
    bool active_ = false;
};

// The engine's number and text of any failure: a db::Error gives its Number() and Description();
// any other std::exception gives number 0 and what(); an unknown exception gives 0 and a generic
// text.
struct ErrorInfo {
    int number = 0;
    QString description;
};
ErrorInfo errorInfo(const std::exception &e);
ErrorInfo currentErrorInfo(); // for use inside catch (...): inspects std::current_exception()

} // namespace db
