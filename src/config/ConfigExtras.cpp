#include "config/ConfigExtras.h"

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace orvanta {
namespace {

constexpr std::string_view kCountLimitOn = "发布数量_选择框";
constexpr std::string_view kCountLimit = "发布数量_编辑框";
constexpr std::string_view kShutDownWhenDone = "发布完成后关机_选择框";
constexpr std::string_view kTimedShutDownOn = "定时关机_选择框";
constexpr std::string_view kShutDownTime = "时间_组合框";
constexpr std::string_view kRetries = "单个标题失败重发次数_组合框";
constexpr std::string_view kFailureLoop = "列表失败循环_选择框";
constexpr std::string_view kAutoLiveCheck = "发布结束后自动核对上线_选择框";
constexpr std::string_view kHoursOn = "发布时段_选择框";
constexpr std::string_view kHoursFrom = "发布时段起始_时间框";
constexpr std::string_view kHoursTo = "发布时段结束_时间框";
constexpr std::string_view kDailyCapOn = "每日上限_选择框";
constexpr std::string_view kDailyCap = "每日上限_编辑框";
constexpr std::string_view kTimedStartOn = "定时开始_选择框";
constexpr std::string_view kTimedStart = "定时开始_时间框";
constexpr std::string_view kRecentSkipOn = "跳过已发布标题_选择框";
constexpr std::string_view kRecentSkipDays = "跳过已发布天数_数字框";
constexpr std::string_view kSequentialPictures = "图片选择方式_选择框";
constexpr std::string_view kAlbumNumber = "组合框2";
constexpr std::string_view kOfferType = "供求信息_组合框";
constexpr std::string_view kOfferKind = "供求信息类型_组合框";
constexpr std::string_view kFirstPage = "开始页_编辑框";
constexpr std::string_view kLastPage = "结束页_编辑框";
constexpr std::string_view kInclusionKeyword = "编辑框1";
constexpr std::string_view kInclusionPeriod = "组合框1";

std::string Flag(bool on) {
  return on ? "1" : "0";
}

// The pointer leads into the map and is valid only while that entry exists. The map's transparent
// comparison allows the lookup by string_view without building a string.
const std::string* Find(const ExtraValues& values, std::string_view name) {
  auto it = values.find(name);
  return it == values.end() ? nullptr : &it->second;
}

// The number has to fill the whole text: "12" gives 12, while "", " 7", "+5", "3x" and values
// beyond int give nothing. A minus sign is accepted, so callers check the lower bound themselves.
std::optional<int> Whole(const std::string& text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// Any text other than "0" or "1", such as "true", leaves `out` as it was.
void ReadFlag(const ExtraValues& values, std::string_view name, bool& out) {
  if (const std::string* t = Find(values, name); t && (*t == "0" || *t == "1")) out = *t == "1";
}

void ReadText(const ExtraValues& values, std::string_view name, std::string& out) {
  if (const std::string* t = Find(values, name)) out = *t;
}

// "HH:MM" as the time box shows it; anything else would leave the box on a time nobody chose.
void ReadTimeOfDay(const ExtraValues& values, std::string_view name, std::string& out) {
  const std::string* t = Find(values, name);
  if (!t || t->size() != 5 || (*t)[2] != ':') return;
  const std::optional<int> hours = Whole(t->substr(0, 2));
  const std::optional<int> minutes = Whole(t->substr(3, 2));
  // "8:00" has already failed on its length and "24:00" fails here. The tests against 0 are needed
  // because "-1:30" also has five characters with the colon in place, and Whole reads "-1" as a
  // number.
  if (hours && minutes && *hours >= 0 && *hours <= 23 && *minutes >= 0 && *minutes <= 59) out = *t;
}

// A number outside [lo, hi] would select nothing in its control: the default stays.
void ReadInt(const ExtraValues& values, std::string_view name, int lo, int hi, int& out) {
  if (const std::string* t = Find(values, name))
    if (std::optional<int> n = Whole(*t); n && *n >= lo && *n <= hi) out = *n;
}

}  // namespace

ExtraValues ToMap(const ConfigExtras& e) {
  ExtraValues m;
  m.emplace(kCountLimitOn, Flag(e.countLimitOn));
  m.emplace(kCountLimit, e.countLimit);
  m.emplace(kShutDownWhenDone, Flag(e.shutDownWhenDone));
  m.emplace(kTimedShutDownOn, Flag(e.timedShutDownOn));
  m.emplace(kShutDownTime, e.shutDownTime);
  m.emplace(kRetries, std::to_string(e.retriesPerTitle));
  m.emplace(kFailureLoop, Flag(e.failureLoop));
  m.emplace(kAutoLiveCheck, Flag(e.autoLiveCheck));
  m.emplace(kHoursOn, Flag(e.hoursOn));
  m.emplace(kHoursFrom, e.hoursFrom);
  m.emplace(kHoursTo, e.hoursTo);
  m.emplace(kDailyCapOn, Flag(e.dailyCapOn));
  m.emplace(kDailyCap, e.dailyCap);
  m.emplace(kTimedStartOn, Flag(e.timedStartOn));
  m.emplace(kTimedStart, e.timedStart);
  m.emplace(kRecentSkipOn, Flag(e.recentSkipOn));
  m.emplace(kRecentSkipDays, std::to_string(e.recentSkipDays));
  m.emplace(kSequentialPictures, Flag(e.sequentialPictures));
  m.emplace(kAlbumNumber, std::to_string(e.albumNumber));
  m.emplace(kOfferType, std::to_string(e.offerTypeIndex));
  m.emplace(kOfferKind, std::to_string(e.offerKindIndex));
  m.emplace(kFirstPage, e.firstPage);
  m.emplace(kLastPage, e.lastPage);
  m.emplace(kInclusionKeyword, e.inclusionKeyword);
  m.emplace(kInclusionPeriod, std::to_string(e.inclusionPeriod));
  return m;
}

ConfigExtras ExtrasFromMap(const ExtraValues& values) {
  ConfigExtras e;
  ReadFlag(values, kCountLimitOn, e.countLimitOn);
  ReadText(values, kCountLimit, e.countLimit);
  ReadFlag(values, kShutDownWhenDone, e.shutDownWhenDone);
  ReadFlag(values, kTimedShutDownOn, e.timedShutDownOn);
  ReadText(values, kShutDownTime, e.shutDownTime);
  ReadInt(values, kRetries, 0, 2, e.retriesPerTitle);
  ReadFlag(values, kFailureLoop, e.failureLoop);
  ReadFlag(values, kAutoLiveCheck, e.autoLiveCheck);
  ReadFlag(values, kHoursOn, e.hoursOn);
  ReadTimeOfDay(values, kHoursFrom, e.hoursFrom);
  ReadTimeOfDay(values, kHoursTo, e.hoursTo);
  ReadFlag(values, kDailyCapOn, e.dailyCapOn);
  ReadText(values, kDailyCap, e.dailyCap);
  ReadFlag(values, kTimedStartOn, e.timedStartOn);
  ReadTimeOfDay(values, kTimedStart, e.timedStart);
  ReadFlag(values, kRecentSkipOn, e.recentSkipOn);
  ReadInt(values, kRecentSkipDays, 1, 3650, e.recentSkipDays);
  ReadFlag(values, kSequentialPictures, e.sequentialPictures);
  ReadInt(values, kAlbumNumber, 1, 4, e.albumNumber);
  ReadInt(values, kOfferType, 0, 1000, e.offerTypeIndex);
  ReadInt(values, kOfferKind, 0, 1000, e.offerKindIndex);
  ReadText(values, kFirstPage, e.firstPage);
  ReadText(values, kLastPage, e.lastPage);
  ReadText(values, kInclusionKeyword, e.inclusionKeyword);
  if (const std::string* t = Find(values, kInclusionPeriod)) {
    std::optional<int> n = Whole(*t);
    for (int known : {0, 360, 30, 7, 1})
      if (n == known) e.inclusionPeriod = known;
  }
  return e;
}

}  // namespace orvanta
