#include "platform/net/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace kestry::platform::curl {
namespace {

// The ABI name of libcurl; the build links against the same one's headers.
constexpr char kSoname[] = "libcurl.so.4";

struct State {
    Library library;
    bool ok = false;
    std::string error;
};

std::once_flag g_once;
State g_state;

template <typename F>
bool Resolve(void* handle, const char* name, F& out, std::string& error)
{
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out) error = std::string(kSoname) + " has no " + name;
    return out != nullptr;
}

void LoadOnce()
{
    // Never closed: libcurl and its TLS libraries do not support being unloaded.
    void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        g_state.error = std::string(kSoname) + " cannot be loaded: " + (why ? why : "unknown error");
        return;
    }
    Library& l = g_state.library;
    std::string& e = g_state.error;
    CURLcode (*globalInit)(long) = nullptr;
    curl_version_info_data* (*versionInfo)(CURLversion) = nullptr;
    if (!Resolve(handle, "curl_global_init", globalInit, e) || !Resolve(handle, "curl_version_info", versionInfo, e) ||
        !Resolve(handle, "curl_easy_init", l.easy_init, e) || !Resolve(handle, "curl_easy_setopt", l.easy_setopt, e) ||
        !Resolve(handle, "curl_easy_perform", l.easy_perform, e) ||
        !Resolve(handle, "curl_easy_getinfo", l.easy_getinfo, e) ||
        !Resolve(handle, "curl_easy_strerror", l.easy_strerror, e) ||
        !Resolve(handle, "curl_easy_cleanup", l.easy_cleanup, e) ||
        !Resolve(handle, "curl_slist_append", l.slist_append, e) ||
        !Resolve(handle, "curl_slist_free_all", l.slist_free_all, e))
        return;
    // The options this module sets by name need libcurl 7.85.
    const curl_version_info_data* info = versionInfo(CURLVERSION_NOW);
    if (!info || info->version_num < 0x075500) {
        e = std::string(kSoname) + " is older than 7.85";
        return;
    }
    // Initialising here, on whichever thread downloads first, is safe: the
    // libcurl of this age initialises thread-safely (CURL_VERSION_THREADSAFE),
    // and for an older one the once-flag still keeps our own calls apart.
    if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        e = std::string("libcurl cannot be initialised (code ") + std::to_string(static_cast<int>(code)) + ")";
        return;
    }
    g_state.ok = true;
}

}  // namespace

const Library* Load(std::string* error)
{
    std::call_once(g_once, LoadOnce);
    if (!g_state.ok) {
        if (error) *error = g_state.error;
        return nullptr;
    }
    return &g_state.library;
}

}  // namespace kestry::platform::curl
