#include "app/DemoMode.h"

#include <QDir>
#include <QLabel>
#include <QStatusBar>
#include <limits>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "shell/Version.h"
#include "config/DemoDatabase.h"
#include "demo_market/DemoMarket.h"

namespace orvanta::ui {

std::string PrepareDemoData(AppState& state, QString& problem) {
  state.demoDirectory = DemoDirectory().toStdString();
  DemoDatabaseResult r = PrepareDemoDatabase(state.ProgramDirectory, state.demoDirectory);
  problem = r.ok ? QString() : QString::fromStdString(r.error);
  return state.demoDirectory;
}

QString NextVersion(const QString& current) {
  // Without a dot the index is -1, so the whole text is the last part and the kept prefix is
  // empty: "7" gives "8", while "1.0.9" gives "1.0.10".
  const qsizetype dot = current.lastIndexOf(QLatin1Char('.'));
  bool number = false;
  const qlonglong last = current.mid(dot + 1).toLongLong(&number);
  // The maximum is excluded because adding one would overflow; "2.0b" ends in no number and
  // becomes "2.0b.1".
  if (!number || last < 0 || last == std::numeric_limits<qlonglong>::max())
    return current.isEmpty() ? QStringLiteral("1.0.1") : current + QStringLiteral(".1");
  return current.left(dot + 1) + QString::number(last + 1);
}

namespace {
// The number after "name=", or -1 when the switch is absent or not a number of at least `least`.
int SwitchNumber(const QStringList& args, const QString& name, int least) {
  for (const QString& arg : args) {
    if (!arg.startsWith(name + QLatin1Char('='))) continue;
    bool ok = false;
    const int n = arg.mid(name.size() + 1).toInt(&ok);
    return ok && n >= least ? n : -1;
  }
  return -1;
}
}  // namespace

void ApplyDemoMarketSwitches(demo::DemoMarket& market, const QStringList& args) {
  if (const int n = SwitchNumber(args, QStringLiteral("--demo-login-ends-after"), 1); n > 0) {
    market.EndLoginsAfterOffers(n);
  }
  if (const int n = SwitchNumber(args, QStringLiteral("--demo-verify-after"), 0); n >= 0) {
    const int times = SwitchNumber(args, QStringLiteral("--demo-verify-times"), 1);
    market.AskVerificationAfterOffers(n, times > 0 ? times : 1);
  }
}

void AnnounceDemoUpdate(demo::DemoMarket& market, const QStringList& args,
                        const std::string& programDirectory) {
  // Both spellings must match exactly; when both are given, the announcement is forced.
  const bool plain = args.contains(QStringLiteral("--demo-update"));
  const bool forced = args.contains(QStringLiteral("--demo-update=forced"));
  if (!plain && !forced) return;
  demo::UpdateInfo info;
  info.version = NextVersion(CurrentVersion(programDirectory)).toStdString();
  info.forced = forced;
  market.SetUpdateInfo(info);
}

void MarkDemoWindow(MainWindow& window, const QString& problem) {
  window.setWindowTitle(window.windowTitle() + QString::fromUtf8(kDemoCaptionMark));
  auto* mark = new QLabel(QStringLiteral("演示模式"), window.statusBar());
  mark->setObjectName(QStringLiteral("演示模式_标签"));
  mark->setToolTip(QStringLiteral("演示数据单独保存在：") +
                   QDir::toNativeSeparators(QString::fromStdString(window.Facts().demoDirectory)) +
                   QStringLiteral("\n删除该文件夹即可重置演示。"));
  mark->setStyleSheet(QStringLiteral("color:#b34700;font-weight:bold;padding:0 6px;"));
  window.statusBar()->addPermanentWidget(mark);
  if (!problem.isEmpty()) window.ShowStatus(problem);
}

}  // namespace orvanta::ui
