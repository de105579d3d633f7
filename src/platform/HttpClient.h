// The one HTTP operation of the program: a synchronous request with a fixed browser-like header
// block, carrying a cookie text that is merged with what the server sets.
//
// Every request sends, in this order: Referer (the request's own address), Accept,
// Accept-Language "zh-cn", User-Agent `DefaultUserAgent`, Content-Type
// "application/x-www-form-urlencoded" (on GET too) and Cookie (only when the cookie text is not
// empty). Redirects are followed unless `noRedirect` (at most 10; 301/302/303 turn a POST into a
// GET); Set-Cookie lines of every response along the way are merged, and the Cookie header of the
// next hop carries the result. Time-out: `timeoutSeconds` below 1 means 15 s; it bounds the
// connection and the whole request including redirects. TLS certificates and host names are
// verified (`Endpoints::CaFile` adds a CA bundle for test hosts). A body above `maxBodyBytes` is a
// failure. A failure gives an empty body and a reason in `error`.
//
// A request whose `stop` is requested ends within about a second, wherever it waits (connecting,
// sending, waiting for the answer), with `error` = kHttpCancelled: a window that closes must not
// wait for a stalled server's time-out.
//
// The marketplace session (`SessionCookie`) is sent only to hosts inside
// `Endpoints::MarketplaceDomain`. A session request to any other host sends no Cookie header and
// what that host sets ends up in `HttpResponse::cookies`, never in the session.
//
// Thread-safety: `HttpClient` is immutable after construction; `Request` may run on any number of
// threads at once (one libcurl easy handle per request).
#pragma once

#include <cstddef>
#include <stop_token>
#include <string>

#include "platform/Cookies.h"
#include "platform/Endpoints.h"

namespace orvanta {

inline constexpr char DefaultUserAgent[] =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; 125RU; .NET CLR 2.0.50727; .NET CLR "
    "3.0.04506.648; .NET CLR 3.5.21022)";

inline constexpr std::size_t kMaxResponseBodyBytes = 64u << 20;

// `HttpResponse::error` of a request ended by its stop token.
inline constexpr char kHttpCancelled[] = "已取消";

enum class HttpMethod { Get, Post };

struct HttpRequestOptions {
  std::string url;  // absolute "http://" or "https://" address
  HttpMethod method = HttpMethod::Get;
  std::string body;  // sent on POST (callers pass URL-encoded form text or XML)
  // true: carry the marketplace session (see above) and ignore `cookies`.
  bool useSession = false;
  // The caller's own cookie text when not `useSession`; sent to every host of the request.
  std::string cookies;
  bool noRedirect = false;
  int timeoutSeconds = 0;
  // Sent as Content-Type; empty: "application/x-www-form-urlencoded" (a robot's JSON wants its
  // own).
  std::string contentType;
  std::size_t maxBodyBytes = kMaxResponseBodyBytes;
  std::stop_token stop;  // none by default: the request runs to its answer or its time-out
};

struct HttpResponse {
  std::string body;     // the bytes as received (GBK pages stay GBK); empty on failure
  long status = 0;      // status of the last response received; 0 when none arrived
  std::string error;    // why the request failed; empty when a response arrived
  std::string headers;  // header lines of the last response, each ending in CR LF
  // The cookie text after the request, in normal form: the caller's own text merged with what
  // the servers set; for a session request the session after the merge, or, for a host outside
  // the marketplace, only what that host set.
  std::string cookies;
  std::string finalUrl;  // the address that answered last
  // The request reached a server (a connection was made and the request started to go out):
  // on a failure, the server may have acted on it all the same.
  bool requestSent = false;

  // A response arrived (whatever its status).
  [[nodiscard]] bool Ok() const { return error.empty(); }
  // The request was ended by its stop token.
  [[nodiscard]] bool Cancelled() const { return error == kHttpCancelled; }
};

// The seam through which the program talks HTTP; tests of other subsystems can supply a fake.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  [[nodiscard]] virtual HttpResponse Request(const HttpRequestOptions& options) const = 0;
};

class HttpClient final : public HttpTransport {
 public:
  // `session` must outlive the client. `endpoints` gives the marketplace domain for the session
  // rule, the optional connect-to override (all requests then connect to that "host:port") and
  // the optional CA file.
  HttpClient(Endpoints endpoints, SessionCookie& session);

  [[nodiscard]] HttpResponse Request(const HttpRequestOptions& options) const override;

  [[nodiscard]] SessionCookie& Session() const { return session_; }
  [[nodiscard]] const Endpoints& Settings() const { return endpoints_; }

 private:
  Endpoints endpoints_;
  SessionCookie& session_;
};

// The classic call shape: `method` 1 is POST, anything else GET; `cookies` is the caller's own
// cookie text, merged in place; `responseHeaders`, when given, receives the last response's
// header lines. Returns the body (empty on failure).
std::string HttpRequest(const HttpTransport& transport, const std::string& url, int method,
                        const std::string& body, std::string& cookies, bool noRedirect = false,
                        int timeoutSeconds = 0, std::string* responseHeaders = nullptr);

// True when `host` (no port) is `domain` or lies below it ("offer.1688.com" in "1688.com").
// Letter case is ignored; an empty domain holds no host.
[[nodiscard]] bool HostInDomain(std::string_view host, std::string_view domain);

}  // namespace orvanta
