// Texts a button can type (t_text_data).

#include "store/bound_statement.h"
#include "store/config_store.h"

namespace kestry::store {
namespace {

// Columns of "SELECT * FROM t_text_data": text_id, name, status, content, type.
TextRecord ReadText(const BoundStatement& row)
{
    // Fills the record by column position, matching the column order noted above.
    TextRecord record;
    record.textId = row.Int(0);
    record.name = row.Text(1);
    record.status = row.Int(2);
    record.content = row.Text(3);
    record.type = row.Int(4);
    return record;
}

}  // namespace

int ConfigStore::AddText(const TextRecord& record)
{
    auto guard = Guard();
    // New texts always start with status and type 0, whatever the record holds. The id of the
    // inserted row is returned, or 0 when the insert fails.
    return BoundStatement(database_, Sql::AddText, {record.name, 0, record.content, 0}).Run() ? LastId() : 0;
}

bool ConfigStore::DeleteText(int textId)
{
    auto guard = Guard();
    // The result reports only whether the statement ran; Changes() is not consulted, so it does
    // not say whether a row matched.
    return BoundStatement(database_, Sql::DeleteText, {textId}).Run();
}

bool ConfigStore::RenameText(int textId, std::string_view name)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::RenameText, {name, textId}).Run();
}

bool ConfigStore::GetTextName(int textId, std::string& name) const
{
    auto guard = Guard();
    name.clear();
    BoundStatement select(database_, Sql::GetTextName, {textId});
    if (!select.NextRow()) return false;
    // Unlike profile names, text names are returned as stored, with no translation.
    name = select.Text(0);
    return true;
}

bool ConfigStore::SetTextContent(int textId, std::string_view content)
{
    auto guard = Guard();
    return BoundStatement(database_, Sql::SetTextContent, {content, textId}).Run();
}

bool ConfigStore::GetTextContent(int textId, std::string& content) const
{
    auto guard = Guard();
    content.clear();
    BoundStatement select(database_, Sql::GetTextContent, {textId});
    if (!select.NextRow()) return false;
    content = select.Text(0);
    return true;
}

int ConfigStore::ListTexts(std::vector<TextRecord>& records) const
{
    auto guard = Guard();
    records.clear();
    BoundStatement select(database_, Sql::ListTexts, {});
    while (select.NextRow()) records.push_back(ReadText(select));
    return static_cast<int>(records.size());
}

}  // namespace kestry::store
