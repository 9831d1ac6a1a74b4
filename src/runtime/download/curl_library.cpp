#include "runtime/download/curl_library.h"

#include <optional>

#include "core/loaded_library.h"

namespace tallowbox::runtime {
namespace {

// The name Debian's libcurl4 (built with OpenSSL, which the extra certificate authority relies
// on) installs the library under.
constexpr const char* kLibraryName = "libcurl.so.4";

std::optional<CurlLibrary> load() {
    void* library = load_library(kLibraryName);
    if (!library) return std::nullopt;
    CurlLibrary curl{};
    CURLcode (*global_init)(long) = nullptr;
    const bool found = find_function(library, "curl_global_init", global_init) &&
                       find_function(library, "curl_easy_init", curl.easy_init) &&
                       find_function(library, "curl_easy_setopt", curl.easy_setopt) &&
                       find_function(library, "curl_easy_perform", curl.easy_perform) &&
                       find_function(library, "curl_easy_getinfo", curl.easy_getinfo) &&
                       find_function(library, "curl_easy_cleanup", curl.easy_cleanup) &&
                       find_function(library, "curl_slist_append", curl.slist_append) &&
                       find_function(library, "curl_slist_free_all", curl.slist_free_all) &&
                       find_function(library, "curl_url", curl.url) &&
                       find_function(library, "curl_url_set", curl.url_set) &&
                       find_function(library, "curl_url_get", curl.url_get) &&
                       find_function(library, "curl_url_cleanup", curl.url_cleanup) &&
                       find_function(library, "curl_free", curl.free) &&
                       // Through libcurl's handle, which searches libcurl and the libraries it loaded: the
                       // OpenSSL libcurl itself calls, whatever its file names.
                       find_function(library, "SSL_CTX_get_cert_store", curl.ssl_ctx_get_cert_store) &&
                       find_function(library, "X509_STORE_load_file", curl.x509_store_load_file);
    if (!found || global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return std::nullopt;
    return curl;
}

}  // namespace

const CurlLibrary* curl_library() {
    static const std::optional<CurlLibrary> library = load();
    return library ? &*library : nullptr;
}

}  // namespace tallowbox::runtime
