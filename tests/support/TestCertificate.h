#pragma once

#include <string>

// A throw-away certificate authority and a server certificate it signed, as
// PEM files, so tests can run real TLS on loopback and verify the peer the
// way the app does (trusting only the test CA). Kept in the global namespace
// so suites of every layer reach it without qualification.
struct TestCertificate {
    std::string caPath;    // the CA certificate; give it to the client as its CA bundle
    std::string certPath;  // the server certificate, signed by the CA
    std::string keyPath;   // the server's private key (unencrypted PEM)

    // Writes "test-ca.pem", "test-server.pem" and "test-server-key.pem" into
    // dir (which must exist). host goes into subjectAltName (and the common
    // name): as an IP entry when it is an IPv4/IPv6 address, else as a DNS
    // name. Throws std::runtime_error when OpenSSL fails or a file cannot be
    // written.
    static TestCertificate Create(const std::string& dir, const std::string& host = "127.0.0.1");
};
