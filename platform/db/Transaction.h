// Interim copy; replaced by the database layer's own scope.
#pragma once

#include "platform/db/Dao.h"

#include <exception>

namespace db
{

class Transaction
{
public:
    explicit Transaction(const Workspace &ws) : ws_(ws)
    {
        ws_.BeginTrans();
        active_ = true;
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;
    ~Transaction() { rollback(); }
    void commit()
    {
        ws_.CommitTrans();
        active_ = false;
    }
    void rollback()
    {
        if (!active_)
            return;
        active_ = false;
        try {
            ws_.Rollback();
        } catch (const std::exception &) {
        }
    }
    bool isActive() const { return active_; }

private:
    Workspace ws_;
    bool active_ = false;
};

struct ErrorInfo {
    int number = 0;
    QString description;
};
inline ErrorInfo errorInfo(const std::exception &e)
{
    if (const auto *d = dynamic_cast<const Error *>(&e))
        return {d->Number(), d->Description()};
    return {0, QString::fromUtf8(e.what())};
}

} // namespace db
