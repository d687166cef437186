#pragma once

// Internal to the store's record operations.

#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

#include "store/sql_texts.h"
#include "store/sqlite_db.h"

namespace kestry::store {

// A statement of the SQL table, prepared and given all its parameters in one go.
// Every value is bound (texts as copies), never written into the SQL text.
class BoundStatement {
public:
    using Value = std::variant<int, std::string_view>;

    BoundStatement(SQLiteDB& db, Sql id, std::initializer_list<Value> values);

    // Prepared and every parameter bound.
    bool Ready() const { return ready_; }
    // The step result; 21 when the statement is not ready.
    int Step();
    // One step that succeeded.
    bool Run() { return IsSqlSuccess(Step()); }
    // Steps once and tells whether a row came back.
    bool NextRow() { return Step() == kSqlRow; }

    int Int(int column) const { return statement_.ColumnInt(column); }
    std::string Text(int column) const { return statement_.ColumnString(column); }

private:
    SQLiteStatement statement_;
    bool ready_ = false;
};

}  // namespace kestry::store
