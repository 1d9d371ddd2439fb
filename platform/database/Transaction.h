#pragma once

#include "platform/database/Database.h"

namespace tw::dao {

// A transaction on `database` for the length of a scope: rolled back unless commit() was
// reached, so that a failure anywhere in between leaves the file as it was.
class Transaction
{
public:
    explicit Transaction(Database &database) : m_database(database) { m_database.BeginTrans(); }
    ~Transaction()
    {
        if (!m_ended)
            m_database.Rollback();
    }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit()
    {
        m_ended = true; // a failed commit has ended the transaction too
        m_database.CommitTrans();
    }

private:
    Database &m_database;
    bool m_ended = false;
};

} // namespace tw::dao
