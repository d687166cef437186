/*
 * Keeps setting values in memory until Commit writes them to one profile inside a single store
 * transaction; Drop removes keys beforehand so their stored values stay as they are.
 */
#include "device/query_store_writer.h"

#include <algorithm>

#include "store/config_store.h"

namespace kestry::device {

void QueryStoreWriter::Drop(const std::vector<std::string>& keys)
{
    std::erase_if(values_, [&](const auto& v) { return std::find(keys.begin(), keys.end(), v.first) != keys.end(); });
}

bool QueryStoreWriter::Commit()
{
    // Moving out and then clearing empties the collection even when the write below fails, so a
    // retry starts from nothing.
    auto values = std::move(values_);
    values_.clear();
    if (values.empty()) return true;
    return store_.RunInTransaction([&] {
        for (const auto& [key, value] : values)
            if (!store_.SetConfigValue(profile_, key, value)) return false;
        return true;
    });
}

}  // namespace kestry::device
