/*
 * Two tests hammer one SessionCookie from several threads and then check the merged cookie text.
 * The first goes through HttpClient to a local server that answers each request with a different
 * cookie, while a reader thread watches the text; the second calls Read, MergeFromResponse and Set
 * directly. The final checks run after all threads are joined, so they see a settled session.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>

#include "RawServer.h"
#include "platform/Cookies.h"
#include "platform/HttpClient.h"
#include "platform/TextUtil.h"

namespace orvanta {
namespace {

std::set<std::string> Items(const std::string& cookies) {
  std::set<std::string> items;
  for (const std::string& item : SplitText(cookies, "; ")) items.insert(item);
  return items;
}

// Many workers share the session, as publishing and collection workers do: every cookie that any
// response set must end up in it, none lost to a concurrent read-merge-write.
TEST(SessionCookieConcurrency, RequestsSharingTheSessionLoseNoUpdate) {
  testing::RawServer server([](testing::RawServer&, int fd, const std::string& request) {
    // For "GET /set?n=17 HTTP/1.1" the +3 skips "?n=" and the cut at the space leaves "17", so the
    // answer sets c17=1.
    std::string n = request.substr(request.find("?n=") + 3);
    n = n.substr(0, n.find(' '));
    testing::RawServer::Send(
        fd, testing::RawServer::Answer(200, "Set-Cookie: c" + n + "=1; path=/\r\n", "ok"));
  });
  Endpoints endpoints;
  endpoints.MarketplaceDomain = "127.0.0.1";
  SessionCookie session;
  session.Set("sid=base");
  HttpClient client(endpoints, session);

  constexpr int kThreads = 6, kEach = 15;
  std::atomic<bool> done{false};
  std::atomic<int> failures{0};
  std::thread reader([&] {
    while (!done) {
      std::string text = session.Text();
      // sid=base is set before any thread starts, so a text without it means the reader saw a
      // merge half done.
      if (text.find("sid=base") == std::string::npos) ++failures;
    }
  });
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        HttpRequestOptions options;
        options.useSession = true;
        // Gives every request its own number: thread 2 at i = 4 asks for 34, and the whole range
        // is 0 to 89.
        options.url = server.Url("/set?n=" + std::to_string(t * kEach + i));
        if (client.Request(options).body != "ok") ++failures;
      }
    });
  }
  for (std::thread& w : workers) w.join();
  // Set only after the workers are joined, so the reader covers the whole run; without it
  // reader.join() would not return.
  done = true;
  reader.join();

  EXPECT_EQ(failures, 0);
  std::set<std::string> items = Items(session.Text());
  // 6 * 15 response cookies plus sid=base make 91.
  EXPECT_EQ(items.size(), kThreads * kEach + 1u);
  for (int n = 0; n < kThreads * kEach; ++n)
    EXPECT_TRUE(items.count("c" + std::to_string(n) + "=1"));
}

TEST(SessionCookieConcurrency, MergesSetsAndClearsFromManyThreads) {
  SessionCookie session;
  constexpr int kThreads = 4, kEach = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        SessionCookie::Snapshot s = session.Read();
        (void)session.MergeFromResponse(s.generation,
                                        "t" + std::to_string(t) + "=" + std::to_string(i));
        // Thread 0 replaces the text at i = 99, 199 and so on to 499, while the others are between
        // their Read and their merge.
        if (t == 0 && i % 100 == 99) session.Set("fresh=1");
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Each thread's name appears at most once, with some value it wrote.
  std::set<std::string> names;
  for (const std::string& item : Items(session.Text())) {
    EXPECT_TRUE(names.insert(item.substr(0, item.find('='))).second) << item;
  }
}

}  // namespace
}  // namespace orvanta
