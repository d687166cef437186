#include "platform/core/embedded_resource.h"

#include <map>
#include <mutex>
#include <string>
#include <tuple>

namespace kestry::platform {
namespace {

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

using Key = std::tuple<std::string, int, std::string>;  // module, id, upper-case type

struct Table {
    std::mutex mutex;
    std::map<Key, std::span<const uint8_t>> entries;
};

Table& Resources()
{
    static Table table;
    return table;
}

}  // namespace

void RegisterEmbeddedResources(std::string_view module, std::span<const EmbeddedResource> resources)
{
    Table& t = Resources();
    std::lock_guard lock(t.mutex);
    for (const EmbeddedResource& r : resources) {
        t.entries[Key{std::string(module), r.id, Upper(r.type)}] =
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(r.data), r.size);
    }
}

std::span<const uint8_t> FindEmbeddedResource(std::string_view module, int id, std::string_view type)
{
    Table& t = Resources();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(Key{std::string(module), id, Upper(type)});
    return it == t.entries.end() ? std::span<const uint8_t>{} : it->second;
}

}  // namespace kestry::platform
