#include "publish/ui/SystemPowerControl.h"

#include <QProcess>
#include <QStringList>

namespace orvanta::ui {
namespace {

class SystemPowerControl final : public PowerControl {
 public:
  bool PowerOff() override {
    return QProcess::startDetached(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
  }
};

}  // namespace

std::shared_ptr<PowerControl> MakeSystemPowerControl() {
  return std::make_shared<SystemPowerControl>();
}

}  // namespace orvanta::ui
