#include "config/ui/ConfigExtrasUi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimeEdit>
#include <algorithm>

#include "images/ImageLibrary.h"

namespace orvanta::ui {
namespace {

std::string Text(const QLineEdit& edit) {
  return edit.text().toStdString();
}

// An index the box does not have (its items changed since the save) leaves the box as it is.
void SelectIndex(QComboBox& box, int index) {
  if (index >= 0 && index < box.count()) box.setCurrentIndex(index);
}

// Used for writing and reading alike, so a stored time such as "07:05" parses again.
constexpr char kTimeFormat[] = "HH:mm";

std::string TimeText(const QTimeEdit& edit) {
  return edit.time().toString(QString::fromLatin1(kTimeFormat)).toStdString();
}

void SetTime(QTimeEdit& edit, const std::string& text) {
  const QTime time = QTime::fromString(QString::fromStdString(text), QString::fromLatin1(kTimeFormat));
  // Text that is no valid time leaves the control at its present value.
  if (time.isValid()) edit.setTime(time);
}

}  // namespace

ConfigExtras GatherExtras(const ExtrasControls& c) {
  ConfigExtras e;
  e.countLimitOn = c.countLimitOn->isChecked();
  e.countLimit = Text(*c.countLimit);
  e.shutDownWhenDone = c.shutDownWhenDone->isChecked();
  e.timedShutDownOn = c.timedShutDownOn->isChecked();
  e.shutDownTime = c.shutDownTime->currentText().toStdString();
  e.retriesPerTitle = c.retries->currentData().toInt();
  e.failureLoop = c.failureLoop->isChecked();
  e.hoursOn = c.hoursOn->isChecked();
  e.hoursFrom = TimeText(*c.hoursFrom);
  e.hoursTo = TimeText(*c.hoursTo);
  e.dailyCapOn = c.dailyCapOn->isChecked();
  e.dailyCap = Text(*c.dailyCap);
  e.timedStartOn = c.timedStartOn->isChecked();
  e.timedStart = TimeText(*c.timedStart);
  e.recentSkipOn = c.recentSkipOn->isChecked();
  e.recentSkipDays = c.recentSkipDays->value();
  e.autoLiveCheck = c.autoLiveCheck->isChecked();
  e.sequentialPictures = c.sequentialPictures->isChecked();
  e.albumNumber = c.album->currentText().toInt();
  e.offerTypeIndex = std::max(0, c.offerType->currentIndex());
  e.offerKindIndex = std::max(0, c.offerKind->currentIndex());
  e.firstPage = Text(*c.firstPage);
  e.lastPage = Text(*c.lastPage);
  e.inclusionKeyword = Text(*c.inclusionKeyword);
  e.inclusionPeriod = c.inclusionPeriod->currentData().toInt();
  return e;
}

void ApplyExtras(const ExtrasControls& c, const ConfigExtras& e, ImageLibrary& images) {
  // setChecked, not a click: a loaded setting must not raise the boxes' explanation messages.
  c.countLimitOn->setChecked(e.countLimitOn);
  c.countLimit->setText(QString::fromStdString(e.countLimit));
  c.shutDownWhenDone->setChecked(e.shutDownWhenDone);
  c.timedShutDownOn->setChecked(e.timedShutDownOn);
  SelectIndex(*c.shutDownTime, c.shutDownTime->findText(QString::fromStdString(e.shutDownTime)));
  SelectIndex(*c.retries, c.retries->findData(e.retriesPerTitle));
  {
    // Its explanation is for a seller's tick, not for a load.
    const QSignalBlocker quiet(c.failureLoop);
    c.failureLoop->setChecked(e.failureLoop);
  }
  c.hoursOn->setChecked(e.hoursOn);
  SetTime(*c.hoursFrom, e.hoursFrom);
  SetTime(*c.hoursTo, e.hoursTo);
  c.dailyCapOn->setChecked(e.dailyCapOn);
  c.dailyCap->setText(QString::fromStdString(e.dailyCap));
  c.timedStartOn->setChecked(e.timedStartOn);
  SetTime(*c.timedStart, e.timedStart);
  c.recentSkipOn->setChecked(e.recentSkipOn);
  c.recentSkipDays->setValue(e.recentSkipDays);
  c.autoLiveCheck->setChecked(e.autoLiveCheck);
  c.sequentialPictures->setChecked(e.sequentialPictures);
  images.SetChoiceMode(e.sequentialPictures ? ImageChoiceMode::kSequential
                                            : ImageChoiceMode::kRandom);
  SelectIndex(*c.album, c.album->findText(QString::number(e.albumNumber)));
  SelectIndex(*c.offerType, e.offerTypeIndex);
  SelectIndex(*c.offerKind, e.offerKindIndex);
  c.firstPage->setText(QString::fromStdString(e.firstPage));
  c.lastPage->setText(QString::fromStdString(e.lastPage));
  c.inclusionKeyword->setText(QString::fromStdString(e.inclusionKeyword));
  SelectIndex(*c.inclusionPeriod, c.inclusionPeriod->findData(e.inclusionPeriod));
}

}  // namespace orvanta::ui
