/*
 * Runs HttpClient against a local HTTPS server that uses a freshly made self-signed certificate.
 * The test writes the certificate and key first, because the server loads both files when it is
 * constructed. Three requests follow: one without the certificate as a CA file, which must fail,
 * one with it, which must succeed, and one under a host name the certificate does not cover, which
 * must fail again. The success in the middle shows that the refusals are not due to a dead server.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <thread>

#include "platform/HttpClient.h"
#include "support/TempDir.h"

namespace orvanta {
namespace {

// Writes a fresh self-signed certificate for "localhost" and 127.0.0.1 with its key.
bool WriteSelfSignedCertificate(const std::string& certPath, const std::string& keyPath) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* cert = X509_new();
  if (!key || !cert) return false;
  // The stored value counts from zero, so 2 means X.509 version 3, the one that allows the
  // extensions below.
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Valid from an hour ago until a day ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // Issuer equal to subject, signed with its own key, makes the certificate self-signed.
  X509_set_issuer_name(cert, name);
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  // The alternative names are what the host check compares with; CA:TRUE lets the same certificate
  // serve as the configured CA file.
  for (auto [nid, value] : {std::pair{NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"},
                            std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    // X509_add_ext stores a copy, so the extension is still ours to free.
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
  }
  // Signing comes last because the signature covers every field and extension set above.
  bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
  BIO* certOut = BIO_new_file(certPath.c_str(), "w");
  BIO* keyOut = BIO_new_file(keyPath.c_str(), "w");
  ok = ok && certOut && keyOut && PEM_write_bio_X509(certOut, cert) &&
       PEM_write_bio_PrivateKey(keyOut, key, nullptr, nullptr, 0, nullptr, nullptr);
  // Closing the files flushes them, so they are complete when the server reads them. BIO_free
  // accepts null, which covers a file that did not open.
  BIO_free(certOut);
  BIO_free(keyOut);
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

class TlsServer {
 public:
  TlsServer(const std::string& cert, const std::string& key) : server_(cert.c_str(), key.c_str()) {
    server_.Get("/", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Set-Cookie", "t=1; Secure");
      res.set_content("secure hello", "text/plain");
    });
    // Bound before the thread starts, so Port() is known as soon as the constructor returns.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~TlsServer() {
    // stop() makes listen_after_bind return; the join must follow before the members go, since
    // destroying a joinable std::thread ends the program.
    server_.stop();
    thread_.join();
  }
  [[nodiscard]] bool Valid() const { return server_.is_valid() && port_ > 0; }
  [[nodiscard]] int Port() const { return port_; }

 private:
  httplib::SSLServer server_;
  int port_ = -1;
  std::thread thread_;
};

TEST(HttpClientTls, VerifiesCertificatesAndAcceptsAConfiguredCaFile) {
  testing::TempDir dir;
  const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
  ASSERT_TRUE(WriteSelfSignedCertificate(cert, key));
  TlsServer server(cert, key);
  ASSERT_TRUE(server.Valid());
  SessionCookie session;
  HttpRequestOptions options;
  options.url = "https://localhost:" + std::to_string(server.Port()) + "/";

  HttpResponse untrusted = HttpClient(Endpoints{}, session).Request(options);
  EXPECT_FALSE(untrusted.Ok());
  EXPECT_TRUE(untrusted.body.empty());
  EXPECT_TRUE(untrusted.cookies.empty());

  Endpoints trusting;
  trusting.CaFile = cert;
  HttpResponse trusted = HttpClient(trusting, session).Request(options);
  EXPECT_EQ(trusted.body, "secure hello") << trusted.error;
  EXPECT_EQ(trusted.cookies, "t=1");

  // The certificate names localhost and 127.0.0.1, not this host: the name check fails.
  options.url = "https://other.test:" + std::to_string(server.Port()) + "/";
  // Connects to the local server while the URL keeps other.test, so no name lookup is needed.
  // CaFile is still set, which leaves the name as the only reason to refuse.
  trusting.ConnectToOverride = "127.0.0.1:" + std::to_string(server.Port());
  HttpResponse misnamed = HttpClient(trusting, session).Request(options);
  EXPECT_FALSE(misnamed.Ok());
  EXPECT_TRUE(misnamed.body.empty());
}

}  // namespace
}  // namespace orvanta
