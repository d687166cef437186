#pragma once
// The libcurl entry points this module uses, resolved from the shared library
// the first time a transfer needs them. libcurl brings TLS, Kerberos, LDAP and
// SSH libraries with it (several megabytes of resident memory), which a
// program that rarely downloads anything should not carry from its start.
// Internal to platform/net.
#include <curl/curl.h>

#include <string>

namespace kestry::platform::curl {

struct Library {
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

// Loads and initialises libcurl once per process (thread-safe). Null when it
// cannot be loaded or initialised; `error` then says why. The library stays
// loaded until the process ends.
const Library* Load(std::string* error = nullptr);

}  // namespace kestry::platform::curl
