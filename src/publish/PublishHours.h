// Publish hours: the times of day between which a publishing run may post. Outside them the run
// waits; the seller sets them as two "HH:MM" texts of the local wall clock.
//
// The window is [from, to): it opens at `from` and closes at `to`, and it wraps past midnight
// when `to` lies before `from` (22:00-06:00 holds 23:30 and 05:59, not 06:00). Equal ends are
// refused rather than read as "all day" or "never": both readings are plausible and either would
// surprise half the sellers; a seller who wants the whole day leaves the hours off.
//
// Pure functions and a value type; thread-safe.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

inline constexpr char kStatusHoursInvalid[] =
    "发布时段的时间格式不正确，请按 08:00 的格式填写 00:00 至 23:59 之间的时间！";
inline constexpr char kStatusHoursEqual[] = "发布时段的开始时间和结束时间不能相同！";

struct PublishHours {
  int fromMinute = 0;  // minutes since local midnight
  int toMinute = 0;

  // Whether `timeOfDay` (since local midnight) lies in the window.
  [[nodiscard]] bool Contains(std::chrono::seconds timeOfDay) const;
};

// "H:MM" or "HH:MM" (hours 0-23, minutes 00-59; the full-width colon "：" too; blanks around it
// ignored) as minutes since midnight, or nullopt.
[[nodiscard]] std::optional<int> ParseTimeOfDay(std::string_view text);

// "08:00" for 480.
[[nodiscard]] std::string FormatTimeOfDay(int minute);

// The hours from the two texts, or the refusal text (kStatusHoursInvalid, kStatusHoursEqual).
struct PublishHoursParse {
  std::optional<PublishHours> hours;
  std::string refusal;
};
[[nodiscard]] PublishHoursParse ParsePublishHours(std::string_view from, std::string_view to);

// What a run shows while it waits outside the hours: "不在发布时段，将于 08:00 继续".
[[nodiscard]] std::string HoursWaitText(const PublishHours& hours);

}  // namespace orvanta
