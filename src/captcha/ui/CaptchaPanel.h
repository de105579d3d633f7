// The captcha area of the publishing page, `验证码识别区_分组框` ("验证码识别区"), 248 × 103.
// No publish request needs a captcha, so the area is created disabled and stays so: none of its
// controls reacts to the user, `自动模式选择_分组框` stays hidden, and nothing reads or writes
// the picture or the edit box. (The login captcha goes through the login window.)
//
// GUI thread only.
#pragma once

class QGroupBox;
class QWidget;

namespace orvanta::ui {

[[nodiscard]] QGroupBox* BuildCaptchaPanel(QWidget* parent);

}  // namespace orvanta::ui
