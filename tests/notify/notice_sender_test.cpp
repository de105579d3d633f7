// Notices to loopback stand-ins of the outside services: a robot server that checks each robot's
// JSON and signature as the services document them, an SMTP server that takes the message, and
// a server that takes the connection and never answers.
#include <arpa/inet.h>
#include <httplib.h>
#include <json-c/json.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "notify/NoticeSender.h"
#include "platform/HttpClient.h"
#include "support/SilentServer.h"

namespace orvanta {
namespace {

// Signatures computed independently (Python's hmac/hashlib) for fixed times and secrets.
TEST(NoticeSigning, MatchesTheDocumentedSignatures) {
  EXPECT_EQ(HmacSha256Base64("Jefe", "what do ya want for nothing?"),
            "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");  // RFC 4231, case 2
  EXPECT_EQ(DingTalkSign(1700000000000, "SEC123"), "lkcPI1uoxBY1gUnCnnPH1Kkru0Hqjo7rFpA3haIVhEQ%3D");
  EXPECT_EQ(FeishuSign(1700000000, "feishu-secret"),
            "OrBzY1Y01Gq+HgJsl+7OfWcMVwc7YocohQm5iiZwjhU=");
}

TEST(NoticeSigning, ReadsTheServicesAnswers) {
  struct Case {
    long status;
    const char* body;
    bool taken;
  } cases[] = {
      {200, R"({"errcode":0,"errmsg":"ok"})", true},
      {200, R"({"code":0,"msg":"success"})", true},
      {200, R"({"StatusCode":0,"StatusMessage":"success"})", true},
      {200, R"({"errcode":310000,"errmsg":"sign not match"})", false},
      {200, R"({"code":19021,"msg":"sign match fail or timestamp is not within one hour"})", false},
      {200, R"({"errcode":"0"})", false},
      {200, "<html>ok</html>", false},
      {200, "", false},
      {404, R"({"errcode":0})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RobotAnswerProblem(c.status, c.body).empty(), c.taken) << c.body;
  }
  EXPECT_EQ(RobotAnswerProblem(200, R"({"errcode":310000,"errmsg":"sign not match"})"),
            "服务器拒绝：sign not match");
}

std::string Member(json_object* o, const char* path1, const char* path2 = nullptr) {
  json_object* v = nullptr;
  if (!json_object_object_get_ex(o, path1, &v)) return "<missing>";
  if (path2 && !json_object_object_get_ex(v, path2, &v)) return "<missing>";
  return json_object_get_string(v);
}

// Answers as each service does: ok only for a well-formed, correctly signed message.
class RobotStandIn {
 public:
  RobotStandIn() {
    server_.Post("/wecom", [this](const httplib::Request& req, httplib::Response& res) {
      Check(req, res, [&](json_object* o) {
        return Member(o, "msgtype") == "text" && Member(o, "text", "content") == expected;
      });
    });
    server_.Post("/ding", [this](const httplib::Request& req, httplib::Response& res) {
      Check(req, res, [&](json_object* o) {
        const std::string ts = req.get_param_value("timestamp");
        // httplib decodes the query: compare with the decoded form of the sign.
        const std::string sign = req.get_param_value("sign");
        return Member(o, "msgtype") == "text" && Member(o, "text", "content") == expected &&
               !ts.empty() && sign == HmacSha256Base64(secret, ts + "\n" + secret);
      });
    });
    server_.Post("/feishu", [this](const httplib::Request& req, httplib::Response& res) {
      Check(req, res, [&](json_object* o) {
        const std::string ts = Member(o, "timestamp");
        return Member(o, "msg_type") == "text" && Member(o, "content", "text") == expected &&
               Member(o, "sign") == HmacSha256Base64(ts + "\n" + secret, "");
      });
    });
    server_.Post("/busy", [this](const httplib::Request&, httplib::Response& res) {
      ++busyHits;
      res.status = 502;
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~RobotStandIn() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  std::string expected;
  std::string secret;
  std::atomic<int> busyHits{0};
  std::atomic<int> wrongContentType{0};

 private:
  template <class Ok>
  void Check(const httplib::Request& req, httplib::Response& res, Ok ok) {
    if (req.get_header_value("Content-Type").rfind("application/json", 0) != 0) ++wrongContentType;
    json_object* o = json_tokener_parse(req.body.c_str());
    const bool good = o && ok(o);
    json_object_put(o);
    res.set_content(good ? R"({"errcode":0,"errmsg":"ok","code":0})"
                         : R"({"errcode":310000,"errmsg":"sign not match"})",
                    "application/json");
  }
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
};

const RunNotice kNotice{"Orvanta：发布已暂停",
                        "发布已暂停：登录已失效，请重新登录后点击“继续发布”\n配置：默认\n账户：demo"};

TEST(NoticeSender, EachRobotGetsItsOwnSignedJson) {
  RobotStandIn standIn;
  standIn.expected = kNotice.title + "\n" + kNotice.text;
  standIn.secret = "SEC&+/=1";
  SessionCookie session;
  HttpClient http(Endpoints{}, session);
  NoticeChannels channels;
  channels.robots = {{ChannelKind::kWeCom, standIn.Url("/wecom?key=k1"), ""},
                     {ChannelKind::kDingTalk, standIn.Url("/ding?access_token=t"), standIn.secret},
                     {ChannelKind::kFeishu, standIn.Url("/feishu"), standIn.secret}};
  const auto outcomes = SendNotice(channels, kNotice, http, 1700000000123);
  ASSERT_EQ(outcomes.size(), 3u);
  for (const ChannelOutcome& o : outcomes) {
    EXPECT_EQ(o.problem, "") << o.channel;
    EXPECT_EQ(o.attempts, 1) << o.channel;
  }
  EXPECT_EQ(standIn.wrongContentType, 0);
  EXPECT_EQ(NoticeFailureText(outcomes), "");

  // A wrong secret is refused and not tried again; the others still go out.
  channels.robots[1].secret = "other";
  const auto refused = SendNotice(channels, kNotice, http, 1700000000123);
  EXPECT_EQ(refused[1].problem, "服务器拒绝：sign not match");
  EXPECT_EQ(refused[1].attempts, 1);
  EXPECT_EQ(refused[2].problem, "");
  EXPECT_EQ(NoticeFailureText(refused), "通知发送失败：钉钉（服务器拒绝：sign not match）");
}

TEST(NoticeSender, AnUnreachableServiceIsTriedTwiceMoreAndNamesNoAddress) {
  RobotStandIn busy;
  orvanta::testing::SilentServer silent;
  SessionCookie session;
  HttpClient http(Endpoints{}, session);
  NoticeChannels channels;
  const std::string silentUrl =
      "http://127.0.0.1:" + std::to_string(silent.port) + "/robot/send?access_token=SECRET";
  channels.robots = {{ChannelKind::kWeCom, busy.Url("/busy"), ""},
                     {ChannelKind::kDingTalk, silentUrl, "s"}};
  const auto started = std::chrono::steady_clock::now();
  const auto outcomes = SendNotice(channels, kNotice, http, 0, /*timeoutSeconds=*/1);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(busy.busyHits, 3);
  EXPECT_EQ(outcomes[0].attempts, 3);
  EXPECT_EQ(outcomes[1].attempts, 3);
  EXPECT_EQ(outcomes[1].problem, "无法连接或没有回答");
  EXPECT_EQ(NoticeFailureText(outcomes).find("SECRET"), std::string::npos);
  EXPECT_LT(took, std::chrono::seconds(20));  // bounded by the time-outs, not a hang
}

// A plain SMTP server for one message; records what it received.
class SmtpStandIn {
 public:
  explicit SmtpStandIn(bool offerStartTls = false) : startTls_(offerStartTls) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 4);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmtpStandIn() {
    shutdown(fd_, SHUT_RDWR);
    close(fd_);
    thread_.join();
  }
  std::string Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  int port = 0;

 private:
  void Serve() {
    const int client = accept(fd_, nullptr, nullptr);
    if (client < 0) return;
    auto say = [client](const std::string& line) {
      (void)!write(client, line.data(), line.size());
    };
    say("220 stand-in ESMTP\r\n");
    std::string buffer;
    bool inData = false;
    char chunk[4096];
    for (;;) {
      const ssize_t n = read(client, chunk, sizeof chunk);
      if (n <= 0) break;
      buffer.append(chunk, static_cast<size_t>(n));
      {
        std::lock_guard lock(mutex_);
        received_.append(chunk, static_cast<size_t>(n));
      }
      size_t end;
      while (!inData && (end = buffer.find("\r\n")) != std::string::npos) {
        const std::string line = buffer.substr(0, end);
        buffer.erase(0, end + 2);
        if (line.rfind("EHLO", 0) == 0) {
          say(startTls_ ? "250-stand-in\r\n250 STARTTLS\r\n" : "250 stand-in\r\n");
        } else if (line.rfind("DATA", 0) == 0) {
          say("354 go on\r\n");
          inData = true;
        } else if (line.rfind("QUIT", 0) == 0) {
          say("221 bye\r\n");
          close(client);
          return;
        } else {
          say("250 ok\r\n");
        }
      }
      if (inData && (end = buffer.find("\r\n.\r\n")) != std::string::npos) {
        buffer.erase(0, end + 5);
        inData = false;
        say("250 queued\r\n");
      }
    }
    close(client);
  }
  bool startTls_;
  int fd_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::string received_;
};

TEST(NoticeSender, AnEmailCarriesTheNoticeAndNotThePassword) {
  SmtpStandIn smtp;
  NoticeChannels channels;
  channels.mail = {"127.0.0.1", smtp.port, /*tls=*/false, "", "pw-never-sent", "bot@example.com",
                   "seller@example.com; team@example.com"};
  SessionCookie session;
  HttpClient http(Endpoints{}, session);
  const auto outcomes = SendNotice(channels, kNotice, http, 0, 5);
  ASSERT_EQ(outcomes.size(), 1u);
  EXPECT_EQ(outcomes[0].problem, "");
  const std::string received = smtp.Received();
  EXPECT_NE(received.find("MAIL FROM:<bot@example.com>"), std::string::npos);
  EXPECT_NE(received.find("RCPT TO:<seller@example.com>"), std::string::npos);
  EXPECT_NE(received.find("RCPT TO:<team@example.com>"), std::string::npos);
  EXPECT_NE(received.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
  // The body as sent: the notice's lines, CR LF, base64.
  const std::string text = MailText(channels.mail, kNotice.title, kNotice.text, "x");
  const std::string body = text.substr(text.find("\r\n\r\n") + 4);
  EXPECT_NE(received.find(body.substr(0, body.size() - 2)), std::string::npos);
  EXPECT_EQ(received.find("pw-never-sent"), std::string::npos);
}

TEST(NoticeSender, TlsIsRequiredByDefault) {
  SmtpStandIn smtp;  // offers no STARTTLS
  MailChannel mail;
  mail.host = "127.0.0.1";
  mail.port = smtp.port;
  mail.from = "bot@example.com";
  mail.to = "seller@example.com";
  EXPECT_TRUE(mail.tls);
  EXPECT_EQ(SendMail(mail, "s", "t", 5), "邮件服务器不支持加密连接");
}

TEST(NoticeSender, AHeaderValueCannotAddAHeader) {
  MailChannel mail;
  mail.from = "bot@example.com\r\nBcc: evil@example.com";
  mail.to = "a@example.com";
  const std::string text = MailText(mail, "subject\r\nBcc: evil@example.com", "body", "d");
  EXPECT_EQ(text.find("\r\nBcc:"), std::string::npos);
}

}  // namespace
}  // namespace orvanta
