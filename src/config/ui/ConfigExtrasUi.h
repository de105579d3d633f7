// The window side of a configuration's extras (ConfigExtras): gathers them from the controls the
// pages hand over and applies loaded ones back. Applying the picture choice also sets the image
// library's mode, which otherwise follows only the box's clicks.
//
// GUI thread only.
#pragma once

#include "config/ConfigExtras.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTimeEdit;

namespace orvanta {
class ImageLibrary;
}

namespace orvanta::ui {

// Every member is set where the pages are built.
struct ExtrasControls {
  QCheckBox* countLimitOn = nullptr;      // `发布数量_选择框`
  QLineEdit* countLimit = nullptr;        // `发布数量_编辑框`
  QCheckBox* shutDownWhenDone = nullptr;  // `发布完成后关机_选择框`
  QCheckBox* timedShutDownOn = nullptr;   // `定时关机_选择框`
  QComboBox* shutDownTime = nullptr;      // `时间_组合框`
  QComboBox* retries = nullptr;           // `单个标题失败重发次数_组合框`
  QCheckBox* failureLoop = nullptr;       // `列表失败循环_选择框`
  QCheckBox* hoursOn = nullptr;           // `发布时段_选择框`
  QTimeEdit* hoursFrom = nullptr;         // `发布时段起始_时间框`
  QTimeEdit* hoursTo = nullptr;           // `发布时段结束_时间框`
  QCheckBox* dailyCapOn = nullptr;        // `每日上限_选择框`
  QLineEdit* dailyCap = nullptr;          // `每日上限_编辑框`
  QCheckBox* timedStartOn = nullptr;      // `定时开始_选择框`
  QTimeEdit* timedStart = nullptr;        // `定时开始_时间框`
  QCheckBox* recentSkipOn = nullptr;      // `跳过已发布标题_选择框`
  QSpinBox* recentSkipDays = nullptr;     // `跳过已发布天数_数字框`
  QCheckBox* autoLiveCheck = nullptr;     // `发布结束后自动核对上线_选择框`
  QCheckBox* sequentialPictures = nullptr;  // `图片选择方式_选择框`
  QComboBox* album = nullptr;             // `组合框2`
  QComboBox* offerType = nullptr;         // `供求信息_组合框`
  QComboBox* offerKind = nullptr;         // `供求信息类型_组合框`
  QLineEdit* firstPage = nullptr;         // `开始页_编辑框`
  QLineEdit* lastPage = nullptr;          // `结束页_编辑框`
  QLineEdit* inclusionKeyword = nullptr;  // `编辑框1`
  QComboBox* inclusionPeriod = nullptr;   // `组合框1`
};

[[nodiscard]] ConfigExtras GatherExtras(const ExtrasControls& controls);
void ApplyExtras(const ExtrasControls& controls, const ConfigExtras& extras, ImageLibrary& images);

}  // namespace orvanta::ui
