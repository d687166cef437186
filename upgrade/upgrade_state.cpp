/*
 * A mutex-guarded store of the latest version and package path per kind, shared by the worker and
 * the UI thread.
 */
#include "upgrade/upgrade_state.h"

namespace kestry::upgrade {

int UpgradeState::Index(int kind)
{
    // Kinds 1 to 3 keep their own slot; other kinds share slot 0, which the setters skip, so it
    // always reads "".
    return kind >= 1 && kind <= 3 ? kind : 0;
}

std::string UpgradeState::Latest(int kind) const
{
    std::lock_guard lock(mutex_);
    return latest_[Index(kind)];
}

void UpgradeState::SetLatest(int kind, const std::string& version)
{
    std::lock_guard lock(mutex_);
    if (Index(kind)) latest_[Index(kind)] = version;
}

std::string UpgradeState::PackagePath(int kind) const
{
    std::lock_guard lock(mutex_);
    return package_[Index(kind)];
}

void UpgradeState::SetPackagePath(int kind, const std::string& path)
{
    std::lock_guard lock(mutex_);
    if (Index(kind)) package_[Index(kind)] = path;
}

}  // namespace kestry::upgrade
