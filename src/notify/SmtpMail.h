// A notice by e-mail: one message over SMTP through libcurl. TLS is on by default: "smtps" for
// port 465, STARTTLS required on any other port; certificates and host names are verified. Off
// only when the seller unticks it (a mail relay of their own on the local network).
//
// The password is the seller's secret: the caller keeps it in the keyring, and no failure text
// carries it.
//
// Thread-safety: SendMail may run on any number of threads at once (one easy handle each).
#pragma once

#include <stop_token>
#include <string>

namespace orvanta {

struct MailChannel {
  std::string host;  // empty: no e-mail
  int port = 465;
  bool tls = true;
  std::string user;
  std::string password;
  std::string from;
  std::string to;  // one address, or several separated by "," or ";"
  bool operator==(const MailChannel&) const = default;
};

// The message text (headers and body, CR LF) as it is sent. The subject is encoded as RFC 2047
// UTF-8 base64; a header value loses its line breaks, so nothing can add a header.
[[nodiscard]] std::string MailText(const MailChannel& mail, const std::string& subject,
                                   const std::string& text, const std::string& dateHeader);

// Sends it; empty on success, else why not (Chinese).
[[nodiscard]] std::string SendMail(const MailChannel& mail, const std::string& subject,
                                   const std::string& text, int timeoutSeconds,
                                   std::stop_token stop = {});

}  // namespace orvanta
