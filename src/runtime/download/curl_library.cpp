/*
 * Binds libcurl at run time and shares one table of its functions with the whole process. The
 * results sit in function-local statics: the first call does the work, and later calls, from
 * whichever thread, get the same answer. The OpenSSL lookup starts from the libcurl handle, so it
 * loads libcurl first when nothing has yet.
 */
#include "runtime/download/curl_library.h"

#include <optional>
#include <string>

#include "core/loaded_library.h"
#include "core/logging.h"

namespace tallowbox::runtime {
namespace {

constexpr const char* kLibraryName = TALLOWBOX_CURL_LIBRARY;

// Outcome of the one attempt: `library` is set and `failure` empty, or `library` is empty and
// `failure` holds the logged text.
struct Loaded {
    std::optional<CurlLibrary> library;
    std::string failure;  // why it is not there
};

Loaded load() {
    CurlLibrary curl{};
    curl.handle = load_library(kLibraryName);
    CURLcode (*global_init)(long) = nullptr;
    // The chain stops at the first name not found. One missing function counts as no library at
    // all, so callers need not test the pointers one by one.
    const bool found = curl.handle && find_function(curl.handle, "curl_global_init", global_init) &&
                       find_function(curl.handle, "curl_easy_init", curl.easy_init) &&
                       find_function(curl.handle, "curl_easy_setopt", curl.easy_setopt) &&
                       find_function(curl.handle, "curl_easy_perform", curl.easy_perform) &&
                       find_function(curl.handle, "curl_easy_getinfo", curl.easy_getinfo) &&
                       find_function(curl.handle, "curl_easy_cleanup", curl.easy_cleanup) &&
                       find_function(curl.handle, "curl_slist_append", curl.slist_append) &&
                       find_function(curl.handle, "curl_slist_free_all", curl.slist_free_all) &&
                       find_function(curl.handle, "curl_url", curl.url) &&
                       find_function(curl.handle, "curl_url_set", curl.url_set) &&
                       find_function(curl.handle, "curl_url_get", curl.url_get) &&
                       find_function(curl.handle, "curl_url_cleanup", curl.url_cleanup) &&
                       find_function(curl.handle, "curl_free", curl.free);
    if (!found) {
        Loaded missing{std::nullopt, load_failure(kLibraryName)};
        log::error(log::kMain, missing.failure);
        return missing;
    }
    // libcurl wants its global set-up done before its other functions are used; no caller gets the
    // table until this has succeeded.
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        Loaded unusable{std::nullopt, "cannot initialise " + std::string(kLibraryName)};
        log::error(log::kMain, unusable.failure);
        return unusable;
    }
    return {curl, {}};
}

const Loaded& loaded() {
    // A failure is kept like a success: the load is not tried again until the program restarts.
    static const Loaded once = load();
    return once;
}

std::optional<CurlOpenSsl> load_openssl() {
    const CurlLibrary* curl = curl_library();
    if (!curl) return std::nullopt;
    CurlOpenSsl ssl{};
    // Through libcurl's handle, which searches libcurl and the libraries it loaded: the OpenSSL
    // that made the connection's SSL_CTX, whatever its file names.
    if (!find_function(curl->handle, "SSL_CTX_get_cert_store", ssl.ssl_ctx_get_cert_store) ||
        !find_function(curl->handle, "X509_STORE_load_file", ssl.x509_store_load_file)) {
        log::error(log::kMain, load_failure(kLibraryName));
        return std::nullopt;
    }
    return ssl;
}

}  // namespace

const CurlLibrary* curl_library() {
    const auto& library = loaded().library;
    return library ? &*library : nullptr;
}

const std::string& curl_library_failure() { return loaded().failure; }

const CurlOpenSsl* curl_openssl() {
    // Kept apart from loaded(), so that missing OpenSSL functions leave libcurl itself usable.
    static const std::optional<CurlOpenSsl> functions = load_openssl();
    return functions ? &*functions : nullptr;
}

}  // namespace tallowbox::runtime
