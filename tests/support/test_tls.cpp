/*
 * Makes a self-signed authority and a server certificate signed by it, then writes both
 * certificates and the server's key as PEM files. A certificate is filled in stages: new_cert sets
 * the common fields, the caller sets the issuer and adds extensions, and signing comes last. The
 * authority must be finished first, because the server certificate takes its issuer name and key
 * identifier from it. The authority's key is not written out, so nothing more can be signed with
 * it afterwards.
 */
#include "support/test_tls.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace tallowbox::testing {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

// Turns a failed OpenSSL or file call into an exception; keys and certificates held in Key and
// Cert are freed as it unwinds.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

Key new_key() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    check(key != nullptr, "key");
    return key;
}

// The context supplies the certificates that some values are computed from: "hash" needs the
// subject's public key, and "keyid:always" needs the issuer's subject key identifier, so both must
// be in place before the call.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    // X509_add_ext stores a copy, at the end because of -1, so the original is still freed here.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert new_cert(EVP_PKEY* key, const char* common_name, long serial) {
    Cert cert(X509_new(), X509_free);
    // X.509 numbers its versions from zero: 2 means version 3, the one that allows extensions.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // The validity starts an hour in the past, which tolerates small clock differences, and ends a
    // day from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24L * 3600);
    X509_set_pubkey(cert.get(), key);
    // This pointer belongs to the certificate: adding to the name changes the certificate
    // directly, and the name must not be freed.
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1, -1,
                               0);
    return cert;
}

void write_pem(const std::filesystem::path& file, X509* cert, EVP_PKEY* key) {
    FILE* out = std::fopen(file.c_str(), "w");
    check(out != nullptr, "open");
    // A null `cert` selects the key, which is written unencrypted since no cipher is given.
    bool ok = cert ? PEM_write_X509(out, cert) == 1
                   : PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // The file is closed before the check, which may throw.
    std::fclose(out);
    check(ok, "write");
}

}  // namespace

TestCertificates make_test_certificates(const std::filesystem::path& folder) {
    Key ca_key = new_key();
    Cert ca = new_cert(ca_key.get(), "Tallowbox Test CA", 1);
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    add_extension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    // The signature covers the fields and extensions, so a later change would invalidate it.
    // X509_sign returns the signature's size, hence the test for a positive number.
    check(X509_sign(ca.get(), ca_key.get(), EVP_sha256()) > 0, "sign ca");

    Key server_key = new_key();
    Cert server = new_cert(server_key.get(), "127.0.0.1", 2);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    // Clients compare an IP address with the alternative names of type IP, so the common name
    // alone would not do.
    add_extension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1");
    add_extension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    check(X509_sign(server.get(), ca_key.get(), EVP_sha256()) > 0, "sign server");

    TestCertificates files{folder / "ca.pem", folder / "server.pem", folder / "server-key.pem"};
    write_pem(files.ca_file, ca.get(), nullptr);
    write_pem(files.cert_file, server.get(), nullptr);
    write_pem(files.key_file, nullptr, server_key.get());
    return files;
}

}  // namespace tallowbox::testing
