/*
 * Lays out the captcha group box with fixed coordinates and hands it back disabled, without
 * connecting any signal. The controls are children of the box, and the automatic-mode choices sit
 * in a nested group box of their own.
 */
#include "captcha/ui/CaptchaPanel.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "shell/NamedWidgets.h"

namespace orvanta::ui {

QGroupBox* BuildCaptchaPanel(QWidget* parent) {
  auto* area = Named<QGroupBox>("验证码识别区_分组框", "验证码识别区", parent);
  area->setFixedSize(248, 103);
  // The buttons are narrow for their captions: the skin's usual padding would clip them.
  area->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 4px; }"));

  auto* picture = Placed(Named<QLabel>("验证码_图片框", area), 10, 17, 120, 40);
  picture->setFrameShape(QFrame::StyledPanel);
  Placed(Named<QLineEdit>("验证码_编辑框", area), 138, 17, 102, 40);
  Placed(Named<QRadioButton>("手动模式_单选框", "手动模式", area), 8, 63, 80, 16);
  Placed(Named<QRadioButton>("自动模式_单选框", "自动模式", area), 8, 81, 80, 16);

  auto* automatic =
      Placed(Named<QGroupBox>("自动模式选择_分组框", "自动模式选择：", area), 73, 10, 168, 88);
  Placed(Named<QRadioButton>("自动模式_自动打码_单选框", "打码平台代打码(收费)", automatic), 12, 22,
         148, 24);
  Placed(Named<QRadioButton>("自动模式_软件识别_单选框", "软件自动识别  (推荐)", automatic), 12, 51,
         147, 24);
  // Its rectangle, 73 to 241 across and 10 to 98 down, overlaps the edit box and both buttons. An
  // explicit hide() also holds when the parent is shown later.
  automatic->hide();

  Placed(Named<QPushButton>("提交打码_按钮", "提交", area), 96, 64, 68, 30);
  Placed(Named<QPushButton>("自动打码配置_按钮", "打码配置", area), 172, 64, 68, 30);

  // In Qt, disabling a parent disables its children too, so no control needs a call of its own.
  area->setEnabled(false);
  return area;
}

}  // namespace orvanta::ui
