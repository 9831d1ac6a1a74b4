#pragma once
// libcurl, loaded when the first address is parsed or the first download starts rather than with
// the program: it and the thirty-one libraries it needs took most of the start of a process that
// never downloads (the test host answering one command, the application showing its first page).

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tallowbox::runtime {

// The functions of libcurl that downloads and address checks call.
struct CurlLibrary {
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
    // The extra certificate authority goes into the store of an SSL_CTX that libcurl's OpenSSL
    // made, so only that OpenSSL's functions may touch it, never a copy of our own.
    decltype(&SSL_CTX_get_cert_store) ssl_ctx_get_cert_store;
    decltype(&X509_STORE_load_file) x509_store_load_file;
};

// The library, loaded and initialised on the first call; null when it cannot be loaded, and then
// every download fails and every address is refused.
const CurlLibrary* curl_library();

}  // namespace tallowbox::runtime
