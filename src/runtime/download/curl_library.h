#pragma once
// libcurl, loaded when the first address is parsed or the first download starts rather than with
// the program, by the file name of the library the build found (TALLOWBOX_CURL_LIBRARY).

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <string>

namespace tallowbox::runtime {

// The functions of libcurl that downloads and address checks call.
struct CurlLibrary {
    void* handle;  // for the functions found later (curl_openssl)
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    CURLU* (*url)();
    CURLUcode (*url_set)(CURLU*, CURLUPart, const char*, unsigned int);
    CURLUcode (*url_get)(const CURLU*, CURLUPart, char**, unsigned int);
    void (*url_cleanup)(CURLU*);
    void (*free)(void*);
};

// The library, loaded and initialised on the first call; null when it cannot be loaded (logged
// once, naming the library), and then every download fails and every address is refused.
const CurlLibrary* curl_library();

// Why curl_library() is null, naming the library ("cannot load libcurl.so.4: ..."); empty while
// it is there.
const std::string& curl_library_failure();

// The OpenSSL functions that add the extra certificate authority to a connection's store.
struct CurlOpenSsl {
    decltype(&SSL_CTX_get_cert_store) ssl_ctx_get_cert_store;
    decltype(&X509_STORE_load_file) x509_store_load_file;
};

// The OpenSSL libcurl itself calls, found through libcurl's handle on the first call, which only
// a download with an extra certificate authority makes; null when libcurl or they cannot be
// found (logged once).
const CurlOpenSsl* curl_openssl();

}  // namespace tallowbox::runtime
