/*
 * Checks HttpClient against RawServer, a local server whose handlers decide the answer bytes, so
 * that headers, redirects, stalls and malformed answers can be set exactly. A test starts a server
 * with a handler, sends a request through the client, and compares the response with what the
 * server recorded in Requests(). Cookies travel as text: the caller's text goes out, Set-Cookie
 * lines are merged into it, and the response hands the result back. With useSession the text comes
 * from a shared SessionCookie instead, and just for hosts in the marketplace domain.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <future>
#include <stop_token>
#include <thread>

#include "RawServer.h"
#include "platform/HttpClient.h"

namespace orvanta {
namespace {

using testing::RawServer;

// The request's header lines after the request line, in the order they were sent.
std::vector<std::string> HeaderLines(const std::string& request) {
  std::vector<std::string> lines;
  std::string head = request.substr(0, request.find("\r\n\r\n"));
  size_t pos = head.find("\r\n");
  while (pos != std::string::npos) {
    size_t next = head.find("\r\n", pos + 2);
    lines.push_back(head.substr(pos + 2, next == std::string::npos ? next : next - pos - 2));
    pos = next;
  }
  return lines;
}

std::string HeaderValue(const std::string& request, const std::string& name) {
  for (const std::string& line : HeaderLines(request)) {
    if (line.starts_with(name + ": ")) return line.substr(name.size() + 2);
  }
  return "<none>";
}

// The lambda copies the three values, because the server calls it after this function has
// returned.
RawServer::Handler Reply(int status, std::string headers, std::string body) {
  return [=](RawServer&, int fd, const std::string&) {
    RawServer::Send(fd, RawServer::Answer(status, headers, body));
  };
}

class HttpClientTest : public ::testing::Test {
 protected:
  HttpResponse Get(const std::string& url, std::string cookies = {}) {
    HttpRequestOptions options;
    options.url = url;
    options.cookies = std::move(cookies);
    return client.Request(options);
  }

  SessionCookie session;
  // Has to stay below session: members are built in the order of declaration, and the client takes
  // session in its constructor.
  HttpClient client{Endpoints{}, session};
};

TEST_F(HttpClientTest, SendsTheHeaderBlockInOrderOnGet) {
  RawServer server(Reply(200, "", "ok"));
  HttpResponse response = Get(server.Url("/page?q=1"));
  ASSERT_TRUE(response.Ok()) << response.error;
  EXPECT_EQ(response.body, "ok");
  EXPECT_EQ(response.status, 200);
  const std::string request = server.Requests().at(0);
  EXPECT_TRUE(request.starts_with("GET /page?q=1 HTTP/1.1\r\n"));
  // The comparison fixes the order as well as the set of headers. Referer is the requested address
  // itself, and Content-Type is sent although a GET has no body.
  std::vector<std::string> expected = {
      "Host: 127.0.0.1:" + std::to_string(server.Port()),
      "Referer: " + server.Url("/page?q=1"),
      "Accept: text/html, application/xhtml+xml, */*",
      "Accept-Language: zh-cn",
      std::string("User-Agent: ") + DefaultUserAgent,
      "Content-Type: application/x-www-form-urlencoded",
  };
  EXPECT_EQ(HeaderLines(request), expected);  // no Cookie header for an empty cookie text
}

TEST_F(HttpClientTest, PostsTheBodyWithTheCookieText) {
  RawServer server(Reply(200, "", "done"));
  std::string body(5000, 'x');  // large enough that a client might wait for "100 Continue"
  HttpRequestOptions options;
  options.url = server.Url("/post");
  options.method = HttpMethod::Post;
  options.body = body;
  options.cookies = "a = 1;b=2";
  HttpResponse response = client.Request(options);
  ASSERT_EQ(response.body, "done") << response.error;
  // The same cookie text exists in two forms: the request carries it unchanged, and the response
  // returns it normalised, without blanks around = and with "; " between the pairs.
  EXPECT_EQ(response.cookies, "a=1; b=2");
  const std::string request = server.Requests().at(0);
  EXPECT_TRUE(request.starts_with("POST /post HTTP/1.1\r\n"));
  EXPECT_EQ(HeaderValue(request, "Cookie"), "a = 1;b=2");  // sent as the caller holds it
  EXPECT_EQ(HeaderValue(request, "Expect"), "<none>");
  EXPECT_TRUE(request.ends_with("\r\n\r\n" + body));
}

TEST_F(HttpClientTest, CollectsCookiesOverALoginRedirectChain) {
  RawServer server([](RawServer& s, int fd, const std::string& request) {
    std::string path = request.substr(4, request.find(' ', 4) - 4);
    std::string cookie = HeaderValue(request, "Cookie");
    if (path == "/login") {
      RawServer::Send(fd, RawServer::Answer(302,
                                            "Set-Cookie: sid=1; path=/; HttpOnly\r\n"
                                            "Set-Cookie: x=deleted; path=/\r\n"
                                            "Location: /step\r\n",
                                            "moved"));
    } else if (path == "/step" && cookie == "sid=1; keep=1") {
      RawServer::Send(
          fd, RawServer::Answer(
                  302, "Set-Cookie: tok=2; path=/\r\nLocation: " + s.Url("/home") + "\r\n", ""));
    } else if (path == "/home" && cookie == "tok=2; sid=1; keep=1") {
      RawServer::Send(fd, RawServer::Answer(200, "X-Page: home\r\n", "欢迎光临我的阿里"));
    } else {
      // A hop that brings the wrong cookies is told which ones arrived, so a failed comparison of
      // the body shows them.
      RawServer::Send(fd, RawServer::Answer(403, "", "cookie was " + cookie));
    }
  });
  // x=deleted removes x and sid=1 goes to the front, so /step gets "sid=1; keep=1". There tok=2 is
  // put in front again, and /home gets "tok=2; sid=1; keep=1", which is also the text returned.
  // The order matters, as the handler compares whole strings.
  HttpResponse response = Get(server.Url("/login"), "x=old; keep=1");
  EXPECT_EQ(response.body, "欢迎光临我的阿里");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.cookies, "tok=2; sid=1; keep=1");
  EXPECT_EQ(response.finalUrl, server.Url("/home"));
  EXPECT_NE(response.headers.find("X-Page: home\r\n"), std::string::npos);
  EXPECT_EQ(response.headers.find("Location"), std::string::npos);  // the last answer only
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(HttpClientTest, NoRedirectReturnsTheRedirectItself) {
  RawServer server(Reply(302, "Location: /elsewhere\r\nSet-Cookie: s=1; path=/\r\n", "see"));
  HttpRequestOptions options;
  options.url = server.Url("/a");
  options.method = HttpMethod::Post;
  options.noRedirect = true;
  std::string cookies, headers;
  HttpResponse response = client.Request(options);
  EXPECT_EQ(response.status, 302);
  EXPECT_EQ(response.body, "see");
  EXPECT_EQ(response.cookies, "s=1");
  EXPECT_NE(response.headers.find("Location: /elsewhere\r\n"), std::string::npos);
  EXPECT_EQ(server.Requests().size(), 1u);

  // The classic call shape gives the same through its out parameters.
  std::string body = HttpRequest(client, server.Url("/a"), 1, "k=v", cookies, true, 0, &headers);
  EXPECT_EQ(body, "see");
  EXPECT_EQ(cookies, "s=1");
  // The header text starts with the first header; the status line is not part of it.
  EXPECT_TRUE(headers.starts_with("Location: /elsewhere\r\n"));
}

TEST_F(HttpClientTest, PostTurnsIntoGetOnA302) {
  RawServer server([](RawServer&, int fd, const std::string& request) {
    if (request.starts_with("POST /form ")) {
      RawServer::Send(fd, RawServer::Answer(302, "Location: /result\r\n", ""));
    } else {
      RawServer::Send(fd, RawServer::Answer(200, "", request.substr(0, request.find(' '))));
    }
  });
  HttpRequestOptions options;
  options.url = server.Url("/form");
  options.method = HttpMethod::Post;
  options.body = "a=1";
  EXPECT_EQ(client.Request(options).body, "GET");
}

TEST_F(HttpClientTest, AnErrorStatusKeepsItsBody) {
  RawServer server(Reply(500, "", "server trouble"));
  HttpResponse response = Get(server.Url());
  // Ok() tells that an answer arrived, not that the server reported success; a caller who needs
  // that has to look at status.
  EXPECT_TRUE(response.Ok());
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "server trouble");
}

TEST_F(HttpClientTest, EndlessRedirectsFail) {
  RawServer server(Reply(302, "Location: /again\r\n", "loop"));
  HttpResponse response = Get(server.Url());
  EXPECT_FALSE(response.Ok());
  EXPECT_TRUE(response.body.empty());
  // The first request and ten followed redirects. The eleventh answer is a redirect again and ends
  // the chain as a failure, without handing out its body.
  EXPECT_EQ(server.Requests().size(), 11u);
}

TEST_F(HttpClientTest, TimeOutEndsAStalledRequestWithinTheBound) {
  for (bool sendHeaders : {false, true}) {
    RawServer server([sendHeaders](RawServer& s, int fd, const std::string&) {
      if (sendHeaders) RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
      while (!s.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    HttpRequestOptions options;
    options.url = server.Url();
    options.timeoutSeconds = 1;
    auto start = std::chrono::steady_clock::now();
    HttpResponse response = client.Request(options);
    auto elapsed = std::chrono::steady_clock::now() - start;
    // The upper bound shows that the limit of one second took effect, the lower one that the
    // request did not fail early for some other reason.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
    EXPECT_GE(elapsed, std::chrono::milliseconds(900));
    EXPECT_FALSE(response.Ok());
    EXPECT_TRUE(response.body.empty()) << "partial bodies are not handed out";
  }
}

// A stop ends a request that a silent server would hold for its whole 60 s time-out: before the
// answer starts and in the middle of a body. The bound of the wait is far below the time-out; it
// tells "cancelled" from "timed out", it measures no speed.
TEST_F(HttpClientTest, AStopEndsAStalledRequest) {
  for (bool sendHeaders : {false, true}) {
    SCOPED_TRACE(sendHeaders ? "inside the body" : "before the answer");
    RawServer server([sendHeaders](RawServer& s, int fd, const std::string&) {
      if (sendHeaders) RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npart");
      while (!s.Stopping()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    std::stop_source stop;
    HttpRequestOptions options;
    options.url = server.Url();
    options.timeoutSeconds = 60;
    options.stop = stop.get_token();
    // A future can be waited on with a limit. A plain join cannot, so a client that ignored the
    // stop would hold the test for the full time-out.
    std::promise<HttpResponse> done;
    std::future<HttpResponse> answer = done.get_future();
    // Declared after done, stop and options, so its destructor joins the thread before the objects
    // it refers to are gone, also when the ASSERT below leaves the test early.
    std::jthread request([&] { done.set_value(client.Request(options)); });
    while (server.Requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The stop comes after the server has recorded the request, so it meets a request in progress
    // and not one that has yet to start.
    stop.request_stop();
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    HttpResponse response = answer.get();
    EXPECT_TRUE(response.Cancelled()) << response.error;
    EXPECT_EQ(response.error, "已取消");
    EXPECT_TRUE(response.body.empty());
  }
  // Stopped before it starts: nothing is sent.
  RawServer server(Reply(200, "", "ok"));
  std::stop_source stop;
  stop.request_stop();
  HttpRequestOptions options;
  options.url = server.Url();
  options.stop = stop.get_token();
  EXPECT_TRUE(client.Request(options).Cancelled());
  // An unused stop token changes nothing.
  options.stop = std::stop_source().get_token();
  EXPECT_EQ(client.Request(options).body, "ok");
  // One request in total: the one stopped beforehand did not reach the server.
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpClientTest, ReturnsBinaryBodiesByteForByte) {
  std::string bytes;
  // 7 shares no factor with 256, so the bytes run through all 256 values, zero, CR and LF
  // included, before they repeat. Text handling that stops at a zero byte or changes line ends
  // would alter the body.
  for (int i = 0; i < 70000; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  RawServer server(Reply(200, "Content-Type: image/jpeg\r\n", bytes));
  EXPECT_EQ(Get(server.Url()).body, bytes);
}

TEST_F(HttpClientTest, ABodyOverTheCapIsAFailure) {
  std::string big(300000, 'b');
  RawServer server(Reply(200, "", big));
  HttpRequestOptions options;
  options.url = server.Url();
  options.maxBodyBytes = 100000;
  HttpResponse response = client.Request(options);
  EXPECT_FALSE(response.Ok());
  EXPECT_TRUE(response.body.empty());
  // Also when the server does not announce the length.
  RawServer chunked([&](RawServer&, int fd, const std::string&) {
    // There is no Content-Length here and the closed connection marks the end of the body, so the
    // cap has to be applied to the bytes as they arrive.
    RawServer::Send(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + big);
  });
  options.url = chunked.Url();
  response = client.Request(options);
  EXPECT_FALSE(response.Ok());
  EXPECT_NE(response.error.find("100000"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, SurvivesMalformedAnswers) {
  const std::string answers[] = {
      "HTTP/1.1 200 OK\r\nno colon here\r\nSet-Cookie\r\nSet-Cookie: k=v\r\n"
      "Content-Length: 2\r\n\r\nok",
      "garbage\r\n\r\n",
      "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nx",
      "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort",
      "",
  };
  for (const std::string& answer : answers) {
    RawServer server([&](RawServer&, int fd, const std::string&) { RawServer::Send(fd, answer); });
    HttpResponse response = Get(server.Url(), "a=1");
    // An answer may succeed or fail, but not half of each. Success needs the whole body and the
    // cookie: the bare Set-Cookie line adds nothing, and k=v goes before a=1. Failure needs an
    // empty body and the caller's cookies alone.
    if (response.Ok()) {
      EXPECT_EQ(response.body, "ok") << answer;
      EXPECT_EQ(response.cookies, "k=v; a=1");
    } else {
      EXPECT_TRUE(response.body.empty()) << answer;
      EXPECT_EQ(response.cookies, "a=1");
    }
  }
}

TEST_F(HttpClientTest, HandlesHugeCookieCountsWithinBounds) {
  // A hundred thousand cookies in the caller's text travel and come back in normal form.
  std::string many;
  for (int i = 0; i < 100000; ++i) many += "c" + std::to_string(i) + "=v;";
  RawServer echo(Reply(200, "Set-Cookie: c0=new; path=/\r\n", "ok"));
  HttpResponse response = Get(echo.Url(), many);
  ASSERT_TRUE(response.Ok()) << response.error;
  // Semicolons stand between the pairs, so 100000 pairs give 99999. The count also shows that the
  // new c0 replaced the old one instead of being added.
  EXPECT_EQ(std::count(response.cookies.begin(), response.cookies.end(), ';'), 99999);
  EXPECT_TRUE(response.cookies.starts_with("c0=new; c1=v; "));
  // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing two texts of 888890 bytes each.
  EXPECT_TRUE(HeaderValue(echo.Requests().at(0), "Cookie") == many);

  // An answer with a hundred thousand Set-Cookie lines exceeds the header bound: a failure.
  std::string lines;
  // These lines come to about 3 MB and the 5000 further down to about 144 KB, so the header bound
  // has to lie between the two.
  for (int i = 0; i < 100000; ++i) lines += "Set-Cookie: c" + std::to_string(i) + "=v; path=/\r\n";
  RawServer flood(Reply(200, lines, "ok"));
  response = Get(flood.Url(), "a=1");
  EXPECT_FALSE(response.Ok());
  EXPECT_TRUE(response.body.empty());
  EXPECT_TRUE(response.cookies == "a=1") << response.cookies.size();

  // A few thousand are fine.
  lines.clear();
  for (int i = 0; i < 5000; ++i) lines += "Set-Cookie: c" + std::to_string(i) + "=v; path=/\r\n";
  RawServer many_lines(Reply(200, lines, "ok"));
  response = Get(many_lines.Url());
  ASSERT_TRUE(response.Ok()) << response.error;
  EXPECT_EQ(std::count(response.cookies.begin(), response.cookies.end(), ';'), 4999);
}

TEST_F(HttpClientTest, RefusesAddressesThatAreNotHttp) {
  // A blank or a line break would end up inside the request line or the headers, so such an
  // address has to be refused just like a foreign scheme or a missing host.
  for (std::string url : {"ftp://127.0.0.1/", "file:///etc/passwd", "http://127.0.0.1/a b",
                          "http://127.0.0.1/\r\nX-Evil: 1", "", "http://"}) {
    HttpResponse response = Get(url, "a = 1");
    EXPECT_FALSE(response.Ok()) << url;
    EXPECT_EQ(response.cookies, "a=1");  // still handed back in normal form
  }
}

TEST(HttpClientSession, SessionCookieGoesOnlyToMarketplaceHosts) {
  RawServer server([](RawServer& s, int fd, const std::string& request) {
    std::string host = HeaderValue(request, "Host");
    host = host.substr(0, host.find(':'));
    if (host == "offer.market.test") {
      RawServer::Send(fd, RawServer::Answer(200, "Set-Cookie: fresh=1; path=/\r\n", "market"));
    } else if (host == "jump.market.test") {
      RawServer::Send(
          fd, RawServer::Answer(
                  302, "Location: http://evil.test:" + std::to_string(s.Port()) + "/\r\n", ""));
    } else {
      RawServer::Send(fd, RawServer::Answer(200, "Set-Cookie: track=9; path=/\r\n", "foreign"));
    }
  });
  Endpoints endpoints;
  endpoints.MarketplaceDomain = "market.test";
  // Sends the connections for the made-up host names to the one local server, so no name has to be
  // resolved. The handler tells the hosts apart by the Host header.
  endpoints.ConnectToOverride = "127.0.0.1:" + std::to_string(server.Port());
  SessionCookie session;
  session.Set("sid=secret");
  HttpClient client(endpoints, session);
  const std::string port = ":" + std::to_string(server.Port());

  HttpRequestOptions options;
  options.useSession = true;
  options.url = "http://offer.market.test" + port + "/";
  HttpResponse market = client.Request(options);
  EXPECT_EQ(market.body, "market") << market.error;
  EXPECT_EQ(market.cookies, "fresh=1; sid=secret");
  EXPECT_EQ(session.Text(), "fresh=1; sid=secret");

  // useSession is still set, but the host lies outside the marketplace domain: the session text is
  // neither sent nor changed, and the cookie of the answer goes to the caller alone.
  options.url = "http://evil.test" + port + "/";
  HttpResponse foreign = client.Request(options);
  EXPECT_EQ(foreign.body, "foreign");
  EXPECT_EQ(foreign.cookies, "track=9");
  EXPECT_EQ(session.Text(), "fresh=1; sid=secret");

  options.url = "http://jump.market.test" + port + "/";  // marketplace redirecting outwards
  EXPECT_EQ(client.Request(options).body, "foreign");
  EXPECT_EQ(session.Text(), "fresh=1; sid=secret");

  std::vector<std::string> requests = server.Requests();
  // Three calls give four requests, as the redirect adds one. Request 3 is the second half of the
  // redirected call and carries no session text, so the host has to be checked anew at each hop
  // and not just for the first address.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(HeaderValue(requests[0], "Cookie"), "sid=secret");
  EXPECT_EQ(HeaderValue(requests[1], "Cookie"), "<none>");
  EXPECT_EQ(HeaderValue(requests[2], "Cookie"), "fresh=1; sid=secret");
  EXPECT_EQ(HeaderValue(requests[3], "Cookie"), "<none>");
}

TEST(HostInDomain, MatchesTheDomainAndItsSubdomainsOnly) {
  EXPECT_TRUE(HostInDomain("1688.com", "1688.com"));
  EXPECT_TRUE(HostInDomain("Offer.1688.COM", "1688.com"));
  EXPECT_TRUE(HostInDomain("work.1688.com", ".1688.com"));
  // The end of the name matches here, so a plain suffix comparison is not enough: a dot has to
  // stand before the domain.
  EXPECT_FALSE(HostInDomain("evil1688.com", "1688.com"));
  EXPECT_FALSE(HostInDomain("1688.com.evil.net", "1688.com"));
  // Any text ends with an empty one, so an unset domain needs its own refusal; otherwise the
  // session text would go to every host.
  EXPECT_FALSE(HostInDomain("1688.com", ""));
}

}  // namespace
}  // namespace orvanta
