#include "notify/SmtpMail.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

std::string OneLine(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c != '\r' && c != '\n' && c != '\0') out += c;
  }
  return out;
}

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::vector<std::string> Recipients(const std::string& to) {
  std::vector<std::string> list;
  std::string current;
  for (char c : to + ",") {
    if (c == ',' || c == ';') {
      const std::string address = OneLine(std::string(TrimBlanks(current)));
      if (!address.empty()) list.push_back(address);
      current.clear();
    } else {
      current += c;
    }
  }
  return list;
}

struct Reader {
  const std::string& text;
  size_t at = 0;
};

size_t ReadPart(char* buffer, size_t size, size_t count, void* userdata) {
  auto* reader = static_cast<Reader*>(userdata);
  const size_t n = std::min(size * count, reader->text.size() - reader->at);
  std::memcpy(buffer, reader->text.data() + reader->at, n);
  reader->at += n;
  return n;
}

int Progress(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

}  // namespace

std::string MailText(const MailChannel& mail, const std::string& subject, const std::string& text,
                     const std::string& dateHeader) {
  std::string body;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) body += '\r';
    body += text[i];
  }
  const std::vector<std::string> to = Recipients(mail.to);
  std::string toHeader;
  for (const std::string& address : to) toHeader += (toHeader.empty() ? "" : ", ") + address;
  return "Date: " + OneLine(dateHeader) + "\r\nFrom: " + OneLine(mail.from) + "\r\nTo: " +
         toHeader + "\r\nSubject: =?UTF-8?B?" + Base64(OneLine(subject)) +
         "?=\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         Base64(body) + "\r\n";
}

std::string SendMail(const MailChannel& mail, const std::string& subject, const std::string& text,
                     int timeoutSeconds, std::stop_token stop) {
  const std::vector<std::string> to = Recipients(mail.to);
  if (mail.host.empty() || mail.from.empty() || to.empty()) return "邮件设置不完整";
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return "无法发送邮件：系统资源不足";
  CURL* c = curl.get();
  char date[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S +0000", &utc);
  const std::string message = MailText(mail, subject, text, date);
  Reader reader{message};

  const bool implicitTls = mail.tls && mail.port == 465;
  const std::string url = std::string(implicitTls ? "smtps://" : "smtp://") + OneLine(mail.host) +
                          ":" + std::to_string(mail.port);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_USE_SSL, mail.tls ? CURLUSESSL_ALL : CURLUSESSL_NONE);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!mail.user.empty()) {
    curl_easy_setopt(c, CURLOPT_USERNAME, mail.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, mail.password.c_str());
  }
  const std::string from = "<" + OneLine(mail.from) + ">";
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_slist* rcpt = nullptr;
  for (const std::string& address : to) {
    if (curl_slist* next = curl_slist_append(rcpt, ("<" + address + ">").c_str())) rcpt = next;
  }
  std::unique_ptr<curl_slist, ListDeleter> recipients(rcpt);
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, ReadPart);
  curl_easy_setopt(c, CURLOPT_READDATA, &reader);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  const long seconds = timeoutSeconds >= 1 ? timeoutSeconds : 15;
  curl_easy_setopt(c, CURLOPT_TIMEOUT, seconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, seconds);
  if (stop.stop_possible()) {
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &stop);
  }
  const CURLcode result = curl_easy_perform(c);
  if (result == CURLE_OK) return {};
  switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
      return "邮件服务器没有回答（超时）";
    case CURLE_LOGIN_DENIED:
      return "邮件服务器拒绝了账户或密码";
    case CURLE_USE_SSL_FAILED:
      return "邮件服务器不支持加密连接";
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
      return "无法连接邮件服务器";
    case CURLE_ABORTED_BY_CALLBACK:
      return "已取消";
    default:
      return std::string("邮件发送失败：") + curl_easy_strerror(result);
  }
}

}  // namespace orvanta
