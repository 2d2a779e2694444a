/*
 * Builds a small certificate chain with OpenSSL and writes it as PEM files. Create makes a
 * self-signed authority first, then a server certificate signed with the authority's key, and both
 * go through NewCertificate. OpenSSL objects are held in smart pointers and failures become
 * exceptions through Check, so a throw halfway frees what was made so far. The authority's private
 * key stays in memory and is gone when Create returns.
 */
#include "support/TestCertificate.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Makes a unique_ptr deleter out of an OpenSSL free function, with no state to store in the
// pointer.
template <auto Free>
struct Deleter {
    template <class T>
    void operator()(T* object) const { Free(object); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;
using Extensions = std::vector<std::pair<int, std::string>>;

constexpr long VALIDITY_SECONDS = 7L * 24 * 3600;

// Callers do the comparison themselves, because OpenSSL signals success differently from call to
// call: 1, a positive length or a non-null pointer.
void Check(bool ok, const std::string& what) {
    if (!ok) {
        throw std::runtime_error("test certificate: " + what + " failed");
    }
}

KeyPtr NewKey() {
    // P-256 keeps generation fast under the sanitizers; every TLS stack we use accepts it.
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key generation");
    return key;
}

// Distinct serials keep two authorities of one run from looking like the same certificate.
long RandomSerial() {
    unsigned int value = 0;
    Check(RAND_bytes(reinterpret_cast<unsigned char*>(&value), sizeof value) == 1, "serial");
    // The mask drops the top bit and the added 1 rules out zero, so the serial is positive.
    return static_cast<long>(value & 0x7fffffff) + 1;
}

bool IsIpAddress(const std::string& host) {
    // Sixteen bytes hold an IPv6 address, the larger of the two; the parsed bytes themselves are
    // not used.
    unsigned char buffer[16];
    return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// issuer/issuerKey null: the certificate signs itself with subjectKey.
CertPtr NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName, X509* issuer,
                       EVP_PKEY* issuerKey, const Extensions& extensions) {
    CertPtr cert(X509_new());
    Check(cert != nullptr, "certificate allocation");
    X509* raw = cert.get();
    // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
    Check(X509_set_version(raw, 2) == 1, "version");
    Check(ASN1_INTEGER_set(X509_get_serialNumber(raw), RandomSerial()) == 1, "serial");
    // Starts an hour in the past, so a clock that runs slightly behind still accepts the
    // certificate.
    Check(X509_gmtime_adj(X509_getm_notBefore(raw), -3600) != nullptr, "validity start");
    Check(X509_gmtime_adj(X509_getm_notAfter(raw), VALIDITY_SECONDS) != nullptr, "validity end");
    Check(X509_set_pubkey(raw, subjectKey) == 1, "public key");

    X509_NAME* name = X509_get_subject_name(raw);
    Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1,
          "subject name");
    // For a self-signed certificate the issuer name is copied from its own subject, which
    // therefore has to be filled in first.
    X509* signer = issuer != nullptr ? issuer : raw;
    Check(X509_set_issuer_name(raw, X509_get_subject_name(signer)) == 1, "issuer name");

    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Extension values are worked out from this context: "hash" reads the subject's public key,
    // and "keyid:always" reads the signer's key identifier, so the authority must already carry
    // one.
    X509V3_set_ctx(&context, signer, raw, nullptr, nullptr, 0);
    for (const auto& [nid, value] : extensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        Check(extension != nullptr, "extension " + value);
        const int added = X509_add_ext(raw, extension, -1);
        // X509_add_ext stores a copy, so this one is freed here, before the check below can throw.
        X509_EXTENSION_free(extension);
        Check(added == 1, "adding extension " + value);
    }
    // Signing comes last because the signature covers the fields and extensions set above. It
    // returns the signature's length, hence the comparison with 0.
    Check(X509_sign(raw, issuerKey != nullptr ? issuerKey : subjectKey, EVP_sha256()) > 0, "signing");
    return cert;
}

// Mode "w" truncates, so files left from an earlier call in the same directory are replaced.
BioPtr OpenForWriting(const std::string& path) {
    BioPtr bio(BIO_new_file(path.c_str(), "w"));
    Check(bio != nullptr, "opening " + path);
    return bio;
}

void WriteCertificate(const std::string& path, X509* cert) {
    BioPtr bio = OpenForWriting(path);
    Check(PEM_write_bio_X509(bio.get(), cert) == 1, "writing " + path);
}

void WriteKey(const std::string& path, EVP_PKEY* key) {
    BioPtr bio = OpenForWriting(path);
    // The null cipher leaves the key unencrypted, so a server can load it without a passphrase.
    Check(PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr) == 1, "writing " + path);
}

}  // namespace

TestCertificate TestCertificate::Create(const std::string& dir, const std::string& host) {
    KeyPtr caKey = NewKey();
    CertPtr ca = NewCertificate(caKey.get(), "ktplox test CA", nullptr, nullptr,
                                {{NID_basic_constraints, "critical,CA:TRUE"},
                                 {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                 {NID_subject_key_identifier, "hash"}});

    KeyPtr serverKey = NewKey();
    const std::string altName = (IsIpAddress(host) ? "IP:" : "DNS:") + host;
    CertPtr server = NewCertificate(serverKey.get(), host, ca.get(), caKey.get(),
                                    {{NID_basic_constraints, "critical,CA:FALSE"},
                                     {NID_key_usage, "critical,digitalSignature"},
                                     {NID_ext_key_usage, "serverAuth"},
                                     {NID_subject_alt_name, altName},
                                     {NID_subject_key_identifier, "hash"},
                                     {NID_authority_key_identifier, "keyid:always"}});

    TestCertificate files{dir + "/test-ca.pem", dir + "/test-server.pem", dir + "/test-server-key.pem"};
    WriteCertificate(files.caPath, ca.get());
    WriteCertificate(files.certPath, server.get());
    WriteKey(files.keyPath, serverKey.get());
    return files;
}
