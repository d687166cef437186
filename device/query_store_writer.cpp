#include "device/query_store_writer.h"

#include "store/config_store.h"

namespace kestry::device {

bool QueryStoreWriter::Commit()
{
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
