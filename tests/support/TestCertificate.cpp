/*
 * Builds an RSA key and a self-signed X.509 certificate with OpenSSL and writes both as PEM files.
 * The certificate is filled in field by field and signed last, because the signature covers what
 * was set before it. Key and certificate sit in unique_ptrs, so a Check that throws midway still
 * frees them.
 */
#include "support/TestCertificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

namespace test_support {

namespace {

// The free function is a template argument, so the deleter has no state and the pointers need none
// passed in.
template <class T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("OpenSSL failed: ") + what);
}

// `write` must return 1 on success, as OpenSSL's PEM writers do.
void WritePem(const std::string& file, const std::function<int(FILE*)>& write) {
    std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(file.c_str(), "w"), std::fclose);
    Check(out != nullptr, "open the PEM file");
    Check(write(out.get()) == 1, "write the PEM file");
}

}  // namespace

CertificateFiles WriteSelfSignedCertificate(const std::filesystem::path& folder,
                                            const std::string& ipAddress) {
    std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>> key(EVP_RSA_gen(2048));
    Check(key != nullptr, "make a key");
    std::unique_ptr<X509, Deleter<X509, X509_free>> certificate(X509_new());
    Check(certificate != nullptr, "make a certificate");
    // Versions count from zero: 2 means v3, which extensions require.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    // Points into the certificate, which keeps ownership; it must not be freed.
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(ipAddress.c_str()), -1, -1, 0);
    // Issuer equals subject, as a self-signed certificate needs.
    X509_set_issuer_name(certificate.get(), name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate.get(), certificate.get(), nullptr, nullptr, 0);
    for (const std::string& extension :
         {std::string("basicConstraints=critical,CA:TRUE"), "subjectAltName=IP:" + ipAddress}) {
        const auto equals = extension.find('=');
        X509_EXTENSION* made = X509V3_EXT_conf(nullptr, &context, extension.substr(0, equals).c_str(),
                                               extension.substr(equals + 1).c_str());
        Check(made != nullptr, "make an extension");
        X509_add_ext(certificate.get(), made, -1);
        // X509_add_ext stored a copy, so this one is still ours to free.
        X509_EXTENSION_free(made);
    }
    Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign the certificate");

    // Fixed names: a second call for the same folder replaces the first pair.
    CertificateFiles files{(folder / "server.crt").string(), (folder / "server.key").string()};
    WritePem(files.certificateFile, [&](FILE* out) { return PEM_write_X509(out, certificate.get()); });
    WritePem(files.keyFile, [&](FILE* out) {
        return PEM_write_PrivateKey(out, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace test_support
