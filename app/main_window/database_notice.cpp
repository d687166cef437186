#include "app/main_window/database_notice.h"

#include <initializer_list>

namespace kestry::app {
namespace {

// Each "%s" of the text filled with the next value, in order (never read as a format).
std::string FillIn(const std::string& text, std::initializer_list<std::string> values)
{
    std::string out;
    auto next = values.begin();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "%s") == 0 && next != values.end()) {
            out += *next++;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string DatabaseNotice(const store::DatabaseOpening& opening, const std::string& path,
                           const std::function<std::string(int)>& text)
{
    if (!opening.open) return FillIn(text(kTextDatabaseUnusable), {path, opening.error});
    if (!opening.keptAs.empty()) return FillIn(text(kTextDatabaseKeptAside), {opening.keptAs});
    return {};
}

}  // namespace kestry::app
