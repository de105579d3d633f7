// The texts the publishing run shows in the status bar when a start is refused or the run ends
// (PublishScheduler); the windows and tests compare against the same constants.
#pragma once

#include <string_view>

namespace orvanta {

inline constexpr char kStatusRunEnded[] = "发布结束";
// Every offer is composed from the form's own submission: without it there is nothing to post.
inline constexpr char kStatusNoOfferForm[] =
    "发布结束：未能获取发布表单，请在“参数设置”页确认发布表单已打开并填写完整后再试";
// The same advice where nothing ended (a preview without a captured form).
inline constexpr char kNoOfferFormAdvice[] =
    "未能获取发布表单，请在“参数设置”页确认发布表单已打开并填写完整后再试";
static_assert(std::string_view(kStatusNoOfferForm).ends_with(kNoOfferFormAdvice));
inline constexpr char kStatusNeedLogin[] = "发布信息，需要登录！";
inline constexpr char kStatusNoPublishType[] = "请先选择发布类型！";
inline constexpr char kStatusNoTitles[] = "标题列表为空，请先导入或添加标题！";
inline constexpr char kStatusBadCountLimit[] = "发布数量必须是大于0的整数！";
inline constexpr char kStatusIntervalReversed[] = "发布间隔的结束值不能小于起始值！";
inline constexpr char kCountdownPrefix[] = "预计下次发布时间倒计时为：";

}  // namespace orvanta
