// A server that fails in every way a network or a broken marketplace can: the client gives a
// defined result (a response, or a failure with a reason and no partial body) within its time-out,
// and the caller's cookie text comes back unharmed.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <random>
#include <thread>

#include "RawServer.h"
#include "platform/HttpClient.h"
#include "support/PeakMemory.h"

namespace orvanta {
namespace {

using testing::RawServer;
using namespace std::chrono_literals;

// Sleeps in 10 ms slices instead of once, so a handler returns soon after the server begins to
// stop.
void Pause(RawServer& server, std::chrono::milliseconds total) {
  const auto until = std::chrono::steady_clock::now() + total;
  while (!server.Stopping() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(10ms);
  }
}

// The fixed seed gives the same bytes for the same size, so the table's expected body equals what
// the handler generates separately.
std::string Garbage(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

TEST(HttpFaults, EveryBrokenAnswerEndsDefinedWithinTheTimeOut) {
  constexpr int kTimeOutSeconds = 2;
  struct Case {
    const char* name;
    RawServer::Handler handler;
    bool arrives;      // a response arrives (Ok); otherwise a failure
    std::string body;  // the body when it arrives
  } cases[] = {
      {"answers slowly, inside the time-out",
       [](RawServer& s, int fd, const std::string&) {
         Pause(s, 600ms);
         RawServer::Send(fd, RawServer::Answer(200, "", "late but whole"));
       },
       true, "late but whole"},
      {"drips the body slower than the time-out allows",
       [](RawServer& s, int fd, const std::string&) {
         RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
         // One byte per 100 ms needs about 10 s for the promised 100 bytes. Data keeps arriving
         // all the while, so a limit on the silence between reads would not end this; only one on
         // the whole request does.
         for (int i = 0; i < 100 && !s.Stopping(); ++i) {
           RawServer::Send(fd, "x");
           Pause(s, 100ms);
         }
       },
       false, ""},
      {"closes in the middle of the header block",
       [](RawServer&, int fd, const std::string&) {
         RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Le");
       },
       false, ""},
      {"closes in the middle of the body",
       [](RawServer&, int fd, const std::string&) {
         // Only 1000 of the promised 5000 bytes are sent, so the length is what reveals the cut.
         RawServer::Send(
             fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\n" + std::string(1000, 'b'));
       },
       false, ""},
      {"resets the connection after a part of the answer",
       [](RawServer&, int fd, const std::string&) {
         RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\n\r\npart");
         // Linger switched on with zero seconds makes the close send RST instead of the orderly
         // end, so the client meets a connection error rather than end of stream.
         linger hard{1, 0};  // close with RST
         ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
       },
       false, ""},
      {"broken chunked encoding",
       [](RawServer&, int fd, const std::string&) {
         // Chunk sizes are hexadecimal, so "zz" cannot be read as one, although a valid closing
         // chunk follows.
         RawServer::Send(fd,
                         "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                         "zz\r\nnot a chunk\r\n0\r\n\r\n");
       },
       false, ""},
      {"binary garbage instead of HTTP",
       [](RawServer&, int fd, const std::string&) { RawServer::Send(fd, Garbage(65536)); }, false,
       ""},
      {"garbage body with a good header",
       [](RawServer&, int fd, const std::string&) {
         // The header names a charset, yet the expected body is the raw bytes: the client must
         // hand them out unconverted.
         RawServer::Send(fd, RawServer::Answer(200, "Content-Type: text/html; charset=gbk\r\n",
                                               Garbage(65536)));
       },
       true, Garbage(65536)},
      {"error status with an empty body",
       [](RawServer&, int fd, const std::string&) {
         // A 500 still counts as arrived: Ok() tells whether a response came, not whether its
         // status was a success.
         RawServer::Send(fd, RawServer::Answer(500, "Set-Cookie: s=1\r\n", ""));
       },
       true, ""},
  };
  SessionCookie session;
  HttpClient client{Endpoints{}, session};
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own server, gone at the end of the iteration, while the client is shared,
    // so a failure must not spoil the next case.
    RawServer server(c.handler);
    HttpRequestOptions options;
    options.url = server.Url("/offer/manage.htm");
    options.cookies = "a=1";
    options.timeoutSeconds = kTimeOutSeconds;
    const auto start = std::chrono::steady_clock::now();
    HttpResponse response = client.Request(options);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The extra second leaves room for scheduling and clean-up: 3 s at most for a 2 s time-out.
    EXPECT_LT(elapsed, std::chrono::seconds(kTimeOutSeconds + 1));
    EXPECT_EQ(response.Ok(), c.arrives) << response.error;
    if (c.arrives) {
      // Compared inside EXPECT_TRUE so that a mismatch prints the size and not 64 KB of binary
      // data.
      EXPECT_TRUE(response.body == c.body) << response.body.size() << " bytes";
    } else {
      EXPECT_FALSE(response.error.empty());
      EXPECT_TRUE(response.body.empty()) << "a partial body was handed out";
      // After a failure the response carries the caller's own cookie text, so a caller can store
      // it back without losing its cookies.
      EXPECT_EQ(response.cookies, "a=1");
    }
  }
}

// Answers at the body cap (64 MB) arrive whole, one byte more is a failure, and neither takes
// more than a bounded amount of memory.
TEST(HttpFaults, AnswersAtTheBodyCapStayWithinMemoryBounds) {
  const std::string body(kMaxResponseBodyBytes, 'b');
  for (size_t extra : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(extra);
    RawServer server([&](RawServer&, int fd, const std::string&) {
      // The header announces the true length in both rounds, so the round with one byte too many
      // is an honest answer that is merely too long.
      RawServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: " +
                              std::to_string(body.size() + extra) + "\r\n\r\n");
      RawServer::Send(fd, body);
      // The surplus byte goes out on its own, which avoids building a second 64 MB string.
      if (extra) RawServer::Send(fd, "b");
    });
    const std::string url = server.Url();
    // Only the client's work runs in the child, so the peak is measured for one request at a time.
    // The verdict comes back as a single bool.
    testing::ChildRun run = testing::RunInChild([&] {
      SessionCookie session;
      HttpClient client{Endpoints{}, session};
      HttpRequestOptions options;
      options.url = url;
      options.timeoutSeconds = 30;
      HttpResponse response = client.Request(options);
      return extra ? !response.Ok() && response.body.empty()
                   : response.Ok() && response.body.size() == body.size();
    });
    EXPECT_TRUE(run.passed);
    // The limit is sixteen times the 64 MB cap: it allows for copies and buffer growth but not for
    // unbounded buffering.
    if (testing::kMemoryFiguresMeaningful) EXPECT_LT(run.peakMegabytes, 1024);
    std::printf("answer of %zu bytes: peak %ld MB\n", body.size() + extra, run.peakMegabytes);
  }
}

}  // namespace
}  // namespace orvanta
