#pragma once
// A certificate authority and a server certificate for 127.0.0.1, made at test time.

#include <filesystem>

namespace tallowbox::testing {

struct TestCertificates {
    std::filesystem::path ca_file;    // PEM of the authority, for the client's CA setting
    std::filesystem::path cert_file;  // PEM of the server certificate (IP:127.0.0.1)
    std::filesystem::path key_file;   // PEM of the server key
};

// Writes the three files into `folder`.
TestCertificates make_test_certificates(const std::filesystem::path& folder);

}  // namespace tallowbox::testing
