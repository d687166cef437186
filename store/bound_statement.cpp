/*
 * Prepares one statement and binds its parameters, remembering whether every step succeeded.
 */
#include "store/bound_statement.h"

namespace kestry::store {

BoundStatement::BoundStatement(SQLiteDB& db, Sql id, std::initializer_list<Value> values)
{
    if (db.Prepare(statement_, SqlText(id)) != kSqlOk) return;
    // Parameters are numbered from 1 in list order; the first failing bind returns with ready_
    // false, so Step gives kSqlMisuse.
    int index = 1;
    for (const Value& value : values) {
        int result = std::holds_alternative<int>(value) ? statement_.BindInt(index, std::get<int>(value))
                                                        : statement_.BindText(index, std::get<std::string_view>(value));
        if (result != kSqlOk) return;
        ++index;
    }
    ready_ = true;
}

int BoundStatement::Step()
{
    return ready_ ? statement_.Step() : kSqlMisuse;
}

}  // namespace kestry::store
