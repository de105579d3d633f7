// Small text helpers of the demo marketplace: form bodies, cookies, escaping, page answers.
// Pure functions, thread-safe.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace httplib {
struct Response;
}

namespace orvanta::demo {

// Every value of `name`, in order.
std::vector<std::string> FormValues(const std::vector<std::pair<std::string, std::string>>& form,
                                    std::string_view name);
// The first value of `name`, or empty.
std::string FormValue(const std::vector<std::pair<std::string, std::string>>& form,
                      std::string_view name);

// Cookie header "a=1; b=2" -> {a:1, b:2} (the first of two equal names wins).
std::map<std::string, std::string> ParseCookieHeader(std::string_view header);

// Text safe inside HTML text and double- or single-quoted attributes.
std::string HtmlEscape(std::string_view text);

// Text safe inside a double-quoted JavaScript string that sits in an HTML script element.
std::string JsEscape(std::string_view text);

// A JSON string literal (quotes included) of UTF-8 text.
std::string JsonQuote(std::string_view text);

// Bytes -> UTF-8: kept when they are valid UTF-8, otherwise read as GBK.
std::string AnyToUtf8(std::string_view bytes);

// 1230 -> "1,230".
std::string GroupThousands(long long value);

// Local time as "2026-12-13 18:40".
std::string NowText();

// Answers with a UTF-8 page written in UTF-8 (`charset` "utf-8"), or converted to GBK
// (`charset` "GBK"), with the matching Content-Type.
void SendHtml(httplib::Response& res, const std::string& utf8Html, bool gbk, int status = 200);

// A minimal page frame around `body` with the given title (UTF-8 in, still UTF-8 out).
std::string PageFrame(const std::string& title, const std::string& body, bool gbk,
                      const std::string& head = std::string());

}  // namespace orvanta::demo
