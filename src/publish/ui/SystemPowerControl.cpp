#include "publish/ui/SystemPowerControl.h"

#include <QProcess>
#include <QStringList>
#include <memory>

namespace orvanta::ui {
namespace {

class SystemPowerControl final : public PowerControl {
 public:
  void PowerOff(Done done) override {
    auto* process = new QProcess;
    // A process that never starts reports only its error, one that ran reports its end: the
    // first of them answers, and only once.
    auto answer = std::make_shared<Done>(std::move(done));
    auto finish = [process, answer](bool accepted) {
      process->deleteLater();
      if (!*answer) return;
      Done once = std::move(*answer);
      *answer = nullptr;
      once(accepted);
    };
    QObject::connect(process, &QProcess::finished, process,
                     [finish](int code, QProcess::ExitStatus status) {
                       finish(status == QProcess::NormalExit && code == 0);
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [finish](QProcess::ProcessError error) {
                       if (error == QProcess::FailedToStart) finish(false);
                     });
    process->start(QStringLiteral("systemctl"), {QStringLiteral("poweroff")});
  }
};

}  // namespace

std::shared_ptr<PowerControl> MakeSystemPowerControl() {
  return std::make_shared<SystemPowerControl>();
}

}  // namespace orvanta::ui
