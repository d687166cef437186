#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kestry::store {
class ConfigStore;
}

namespace kestry::device {

// The store part of the device query's host: the values read from the mouse go into the settings
// of one profile (the caller's current profile). They are collected while the query runs and
// written by Commit() in one transaction, so a page never reads half of one query's values and a
// failed write keeps the previous values whole.
class QueryStoreWriter {
public:
    QueryStoreWriter(store::ConfigStore& store, int profile) : store_(store), profile_(profile) {}

    // IDeviceQueryHost::StoreSetting forwards here.
    void StoreSetting(const std::string& key, int value) { values_.emplace_back(key, value); }

    // Forgets the collected values of these keys, so that Commit leaves what the store holds.
    void Drop(const std::vector<std::string>& keys);

    // Writes every collected value as decimal text; true when all were kept. Clears the collection.
    bool Commit();

    int Profile() const { return profile_; }
    const std::vector<std::pair<std::string, int>>& Pending() const { return values_; }

private:
    store::ConfigStore& store_;
    int profile_;
    std::vector<std::pair<std::string, int>> values_;
};

}  // namespace kestry::device
