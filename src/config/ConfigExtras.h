// The settings a configuration keeps in 配置附加值表 beside its component values: the run's
// options of the publishing page, the picture page's choices and the offer tools' inputs. Each
// is stored as one text under the documented name of its control, so the table grows by a row,
// never by a schema step, when a setting joins.
//
// Reading is forgiving: a name that is missing (a configuration saved by an older program) or
// whose text does not fit its setting gives that setting's default, and names this program does
// not know are left alone. What ToMap writes, FromMap reads back exactly.
//
// Thread-safety: plain values and pure functions.
#pragma once

#include <map>
#include <string>

namespace orvanta {

// Name -> text, as stored.
using ExtraValues = std::map<std::string, std::string, std::less<>>;

struct ConfigExtras {
  // 发布信息 (defaults: the controls' own).
  bool countLimitOn = false;             // `发布数量_选择框`
  std::string countLimit = "8";          // `发布数量_编辑框`, as typed
  bool shutDownWhenDone = false;         // `发布完成后关机_选择框`
  bool timedShutDownOn = false;          // `定时关机_选择框`
  std::string shutDownTime = "23:00";    // `时间_组合框`'s item text
  int retriesPerTitle = 0;               // `单个标题失败重发次数_组合框`: 0..2
  bool failureLoop = false;              // `列表失败循环_选择框`
  bool hoursOn = false;                  // `发布时段_选择框`
  std::string hoursFrom = "08:00";       // `发布时段起始_时间框`, "HH:MM"
  std::string hoursTo = "22:00";         // `发布时段结束_时间框`, "HH:MM"
  bool dailyCapOn = false;               // `每日上限_选择框`
  std::string dailyCap = "50";           // `每日上限_编辑框`, as typed
  bool timedStartOn = false;             // `定时开始_选择框`
  std::string timedStart = "09:00";      // `定时开始_时间框`, "HH:MM"
  bool recentSkipOn = true;              // `跳过已发布标题_选择框`
  int recentSkipDays = 30;               // `跳过已发布天数_数字框`: 1..3650
  bool autoLiveCheck = false;            // `发布结束后自动核对上线_选择框`
  // 图片设置
  bool sequentialPictures = false;       // `图片选择方式_选择框`
  int albumNumber = 1;                   // `组合框2`: 1..4
  // 信息管理
  int offerTypeIndex = 0;                // `供求信息_组合框`
  int offerKindIndex = 0;                // `供求信息类型_组合框`
  std::string firstPage = "1";           // `开始页_编辑框`, as typed
  std::string lastPage = "1";            // `结束页_编辑框`, as typed
  // 收录查询
  std::string inclusionKeyword;          // `编辑框1`
  int inclusionPeriod = 0;               // `组合框1`'s item value: 0, 360, 30, 7 or 1

  bool operator==(const ConfigExtras&) const = default;
};

[[nodiscard]] ExtraValues ToMap(const ConfigExtras& extras);
[[nodiscard]] ConfigExtras ExtrasFromMap(const ExtraValues& values);

}  // namespace orvanta
