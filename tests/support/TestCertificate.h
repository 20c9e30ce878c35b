#pragma once

#include <filesystem>
#include <string>

namespace test_support {

struct CertificateFiles {
    std::string certificateFile;  // PEM, also the authority a client trusts
    std::string keyFile;          // PEM
};

// A fresh RSA key and a self-signed certificate for `ipAddress` (its subject alternative name),
// written into the folder. Throws std::runtime_error when OpenSSL fails.
CertificateFiles WriteSelfSignedCertificate(const std::filesystem::path& folder,
                                            const std::string& ipAddress);

}  // namespace test_support
