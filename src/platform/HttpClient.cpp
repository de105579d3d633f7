#include "platform/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

// Counts redirects, not requests: hop 0 is the first address, so up to 11 requests go out before
// hop 11 is refused.
constexpr int kMaxRedirects = 10;
// Headers are small in practice; this only stops a hostile server from growing them forever.
constexpr std::size_t kMaxHeaderBytes = 8u << 20;

void GlobalInit() {
  // curl_global_init is not thread-safe on every build of libcurl, and clients may be created on
  // several threads; the flag lets one call through and makes the others wait for it.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct UrlDeleter {
  void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using ListPtr = std::unique_ptr<curl_slist, ListDeleter>;

// What one hop of a request received.
struct Received {
  std::string body;
  std::size_t maxBody = 0;
  bool bodyTooLarge = false;
  std::string headers;  // header lines of the latest response block, each ending in CR LF
  // Counts raw bytes over all header blocks of a hop, so clearing headers at a new status line
  // does not restart the limit.
  std::size_t headerBytes = 0;
  bool headersTooLarge = false;
  bool headersComplete = false;  // the blank line that ends the latest header block arrived
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Received*>(user);
  const size_t n = size * count;
  // The chunk that would cross the limit is dropped whole, so body never exceeds maxBody. The flag
  // lets Request tell this from an ordinary write error.
  if (r->body.size() + n > r->maxBody) {
    r->bodyTooLarge = true;
    return 0;  // makes libcurl stop with a write error
  }
  r->body.append(data, n);
  return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* r = static_cast<Received*>(user);
  const size_t n = size * count;
  r->headerBytes += n;
  if (r->headerBytes > kMaxHeaderBytes) {
    r->headersTooLarge = true;
    return 0;
  }
  std::string_view line(data, n);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.starts_with("HTTP/")) {
    r->headers.clear();  // a new response (an interim 1xx answer or the next hop) starts here
    r->headersComplete = false;
  } else if (line.empty()) {
    r->headersComplete = true;
  } else {
    r->headers.append(line);
    r->headers.append("\r\n");
  }
  return n;
}

// libcurl calls this while a transfer waits as well as while data flows (at least about once a
// second), so a stop ends even a request whose server never answers.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::stop_token*>(user)->stop_requested() ? 1 : 0;
}

// An absolute http(s) address without blanks or control characters (which would otherwise end up
// in the Referer header).
bool AcceptableUrl(std::string_view url) {
  std::string head = LowerAscii(url.substr(0, 8));
  if (!head.starts_with("http://") && !head.starts_with("https://")) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7F;
  });
}

std::string HostOf(const std::string& url) {
  std::unique_ptr<CURLU, UrlDeleter> u(curl_url());
  if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return {};
  char* host = nullptr;
  if (curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
  std::string out = LowerAscii(host);
  curl_free(host);
  return out;
}

// A cookie text never carries line breaks or NULs into the header block.
std::string HeaderSafe(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c != '\r' && c != '\n' && c != '\0') out.push_back(c);
  }
  return out;
}

ListPtr HeaderBlock(const std::string& url, const std::string& cookies,
                    const std::string& contentType) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    curl_slist* next = curl_slist_append(list, line.c_str());
    if (next) list = next;
  };
  add("Referer: " + url);
  add("Accept: text/html, application/xhtml+xml, */*");
  add("Accept-Language: zh-cn");
  add(std::string("User-Agent: ") + DefaultUserAgent);
  add("Content-Type: " + (contentType.empty() ? std::string("application/x-www-form-urlencoded")
                                              : HeaderSafe(contentType)));
  if (!cookies.empty()) add("Cookie: " + HeaderSafe(cookies));
  add("Expect:");  // no "100-continue" round trip on larger POST bodies
  return ListPtr(list);
}

std::string ConnectToEntry(const std::string& hostPort) {
  // Empty source host and port: every request goes there.
  return "::" + hostPort;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

bool HostInDomain(std::string_view host, std::string_view domain) {
  while (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (domain.empty() || host.empty()) return false;
  std::string h = LowerAscii(host);
  std::string d = LowerAscii(domain);
  if (h == d) return true;
  // The suffix has to start at a label boundary. For offer.1688.com (14) and 1688.com (8) the
  // character at 14 - 8 - 1 = 5 is the dot; for my1688.com it is the y at index 1, so that host
  // stays outside.
  return h.size() > d.size() && h.ends_with(d) && h[h.size() - d.size() - 1] == '.';
}

HttpClient::HttpClient(Endpoints endpoints, SessionCookie& session)
    : endpoints_(std::move(endpoints)), session_(session) {
  GlobalInit();
}

HttpResponse HttpClient::Request(const HttpRequestOptions& options) const {
  using Clock = std::chrono::steady_clock;
  HttpResponse response;
  const bool ownCookies = !options.useSession;
  std::string own = options.cookies;
  std::string foreign;  // what hosts outside the marketplace set during a session request
  bool lastHopInMarket = false;

  auto finish = [&]() -> HttpResponse {
    std::string none;
    if (ownCookies) {
      MergeCookies(own, none);
      response.cookies = own;
    } else if (lastHopInMarket) {
      response.cookies = session_.Text();
    } else {
      MergeCookies(foreign, none);
      response.cookies = foreign;
    }
    if (!response.error.empty()) {
      response.body.clear();
      response.headers.clear();
    }
    return std::move(response);
  };

  EasyPtr easy(curl_easy_init());
  if (!easy) {
    response.error = "cannot create a request";
    return finish();
  }
  CURL* c = easy.get();
  char errorText[CURL_ERROR_SIZE] = {};
  Received received;
  received.maxBody = options.maxBodyBytes;
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &received);
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);  // hops are followed below, cookie by cookie
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  if (!endpoints_.CaFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, endpoints_.CaFile.c_str());
  if (options.stop.stop_possible()) {
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, OnProgress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &options.stop);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  }
  ListPtr connectTo;
  if (!endpoints_.ConnectToOverride.empty()) {
    connectTo.reset(
        curl_slist_append(nullptr, ConnectToEntry(endpoints_.ConnectToOverride).c_str()));
    curl_easy_setopt(c, CURLOPT_CONNECT_TO, connectTo.get());
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // a proxy would defeat the override
  } else {
    curl_easy_setopt(c, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
  }

  const long long timeoutMs =
      options.timeoutSeconds >= 1 ? static_cast<long long>(options.timeoutSeconds) * 1000 : 15000;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string url = options.url;
  HttpMethod method = options.method;

  for (int hop = 0;; ++hop) {
    if (hop > kMaxRedirects) {
      response.error = "too many redirects";
      return finish();
    }
    if (options.stop.stop_requested()) {
      response.error = kHttpCancelled;
      return finish();
    }
    if (!AcceptableUrl(url)) {
      response.error = "not an http or https address: " + HeaderSafe(url.substr(0, 200));
      return finish();
    }
    const std::string host = HostOf(url);
    if (host.empty()) {
      response.error = "malformed address: " + HeaderSafe(url.substr(0, 200));
      return finish();
    }
    const bool inMarket = !ownCookies && HostInDomain(host, endpoints_.MarketplaceDomain);
    SessionCookie::Snapshot session;
    if (inMarket) session = session_.Read();
    const std::string& sendCookies = ownCookies ? own : (inMarket ? session.text : std::string());

    const long long remaining =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (remaining <= 0) {
      response.error = "timed out";
      return finish();
    }
    ListPtr headers = HeaderBlock(url, sendCookies, options.contentType);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (method == HttpMethod::Post) {
      curl_easy_setopt(c, CURLOPT_POST, 1L);
      curl_easy_setopt(c, CURLOPT_POSTFIELDS, options.body.data());
      curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE,
                       static_cast<curl_off_t>(options.body.size()));
    } else {
      curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::min(remaining, timeoutMs)));

    received.body.clear();
    received.headers.clear();
    received.headerBytes = 0;
    received.headersComplete = false;
    errorText[0] = '\0';
    CURLcode code = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    long requestBytes = 0;
    curl_easy_getinfo(c, CURLINFO_REQUEST_SIZE, &requestBytes);
    if (requestBytes > 0 || status != 0) response.requestSent = true;
    response.status = status;
    response.finalUrl = url;
    lastHopInMarket = inMarket;

    // Cookies of a complete header block count even when the body failed later on; a block cut
    // short (over the limit, connection lost) is not trusted.
    const std::string setCookies =
        received.headersComplete ? CollectSetCookies(received.headers) : std::string();
    if (ownCookies) {
      std::string newer = setCookies;
      MergeCookies(own, newer);
    } else if (inMarket) {
      session_.MergeFromResponse(session.generation, setCookies);
    } else {
      std::string newer = setCookies;
      MergeCookies(foreign, newer);
    }

    if (code != CURLE_OK) {
      if (code == CURLE_ABORTED_BY_CALLBACK && options.stop.stop_requested()) {
        response.error = kHttpCancelled;
      } else if (received.bodyTooLarge || code == CURLE_FILESIZE_EXCEEDED) {
        response.error =
            "response body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
      } else if (received.headersTooLarge) {
        response.error = "response headers too large";
      } else {
        response.error = errorText[0] ? errorText : curl_easy_strerror(code);
      }
      return finish();
    }
    if (!received.headersComplete) {
      // libcurl takes a connection closed inside the header block as an answer without a body;
      // it is a lost answer, not an empty page.
      response.error = "connection closed before the end of the response headers";
      return finish();
    }

    char* next = nullptr;
    if (!options.noRedirect && IsRedirect(status) &&
        curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next && *next) {
      url = next;
      if (status == 303 || ((status == 301 || status == 302) && method == HttpMethod::Post)) {
        method = HttpMethod::Get;
      }
      continue;
    }
    response.body = std::move(received.body);
    response.headers = std::move(received.headers);
    return finish();
  }
}

// Adapter over transport.Request with cookies as both input and output: the caller's string is
// replaced even when the request failed. Method 1 is POST and other numbers are GET. Status and
// error text are not passed on, and responseHeaders may be null.
std::string HttpRequest(const HttpTransport& transport, const std::string& url, int method,
                        const std::string& body, std::string& cookies, bool noRedirect,
                        int timeoutSeconds, std::string* responseHeaders) {
  HttpRequestOptions options;
  options.url = url;
  options.method = method == 1 ? HttpMethod::Post : HttpMethod::Get;
  options.body = body;
  options.cookies = cookies;
  options.noRedirect = noRedirect;
  options.timeoutSeconds = timeoutSeconds;
  HttpResponse response = transport.Request(options);
  cookies = std::move(response.cookies);
  if (responseHeaders) *responseHeaders = std::move(response.headers);
  return std::move(response.body);
}

}  // namespace orvanta
