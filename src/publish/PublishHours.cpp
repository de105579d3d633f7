/*
 * Turns two clock texts into minutes since midnight, tests whether a time of day falls between
 * them, and words the wait message. ParsePublishHours puts both texts through ParseTimeOfDay and
 * returns either a window or a refusal text, leaving the other empty.
 */
#include "publish/PublishHours.h"

#include <cstdio>

#include "platform/TextUtil.h"

namespace orvanta {
namespace {

constexpr std::string_view kFullWidthColon = "\xEF\xBC\x9A";

bool AllDigits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // An empty text fails, which is what refuses ":30".
  return !text.empty();
}

}  // namespace

bool PublishHours::Contains(std::chrono::seconds timeOfDay) const {
  const long long from = fromMinute * 60LL;
  const long long to = toMinute * 60LL;
  const long long now = timeOfDay.count();
  // Compared in seconds, so with an end of 06:00 (21600) the time 05:59:59 (21599) is still
  // inside.
  return from <= to ? (from <= now && now < to) : (now >= from || now < to);
}

std::optional<int> ParseTimeOfDay(std::string_view text) {
  text = TrimBlanks(text);
  std::string_view hours;
  std::string_view minutes;
  if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
    hours = text.substr(0, colon);
    minutes = text.substr(colon + 1);
  } else if (const size_t wide = text.find(kFullWidthColon); wide != std::string_view::npos) {
    hours = text.substr(0, wide);
    minutes = text.substr(wide + kFullWidthColon.size());
  } else {
    return std::nullopt;
  }
  // Two minute digits: "8:5" could mean 08:05 or 08:50, so it is refused rather than guessed.
  if (hours.size() > 2 || !AllDigits(hours) || minutes.size() != 2 || !AllDigits(minutes)) {
    return std::nullopt;
  }
  // At most two digits get this far, so neither number can overflow.
  const int h = ToIntOrZero(hours);
  const int m = ToIntOrZero(minutes);
  if (h > 23 || m > 59) return std::nullopt;
  return h * 60 + m;
}

std::string FormatTimeOfDay(int minute) {
  char text[8];
  // The modulo wraps the hour: 1440 prints as 00:00.
  std::snprintf(text, sizeof text, "%02d:%02d", (minute / 60) % 24, minute % 60);
  return text;
}

PublishHoursParse ParsePublishHours(std::string_view from, std::string_view to) {
  const std::optional<int> start = ParseTimeOfDay(from);
  const std::optional<int> end = ParseTimeOfDay(to);
  if (!start || !end) return {std::nullopt, kStatusHoursInvalid};
  if (*start == *end) return {std::nullopt, kStatusHoursEqual};
  return {PublishHours{*start, *end}, {}};
}

std::string HoursWaitText(const PublishHours& hours) {
  return "不在发布时段，将于 " + FormatTimeOfDay(hours.fromMinute) + " 继续";
}

}  // namespace orvanta
