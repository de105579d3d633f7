// The settings a seller sets once come back with their configuration: through the real start-up,
// every run option, picture choice and offer-tool input saved, restarted and found as it was,
// also under a new name; and a dat.db of the landed version starts with today's defaults and is
// brought forward.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTimeEdit>
#include <QtTest>
#include <filesystem>

#include "config/ConfigExtras.h"
#include "config/ConfigSchema.h"
#include "shell/Dialogs.h"
#include "support/TempDir.h"
#include "ui/program_support.h"

using namespace orvanta;
using namespace orvanta::ui;
using orvanta::testing::Program;
using orvanta::testing::TempDir;

namespace {

// The build's own dat.db, as a seller gets it.
bool CopyShippedDatabase(const TempDir& dir) {
  std::error_code error;
  std::filesystem::copy_file(std::string(ORVANTA_BIN_DIR) + "/dat.db", dir.File("dat.db"), error);
  return !error;
}

struct Expected {
  const char* name;
  QString shown;  // a box's text, a combo box's item text, "1"/"0" for a check box
};

QString Shown(Program& p, const char* name) {
  QWidget* w = p.Find<QWidget>(name);
  if (!w) return QStringLiteral("<no control>");
  if (auto* box = qobject_cast<QCheckBox*>(w)) return box->isChecked() ? "1" : "0";
  if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText();
  if (auto* spin = qobject_cast<QSpinBox*>(w)) return QString::number(spin->value());
  if (auto* time = qobject_cast<QTimeEdit*>(w)) return time->time().toString(QStringLiteral("HH:mm"));
  if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text();
  return QStringLiteral("<unknown kind>");
}

void ExpectShown(Program& p, const std::vector<Expected>& expected) {
  for (const Expected& e : expected)
    QVERIFY2(Shown(p, e.name) == e.shown,
             qPrintable(QString::fromUtf8(e.name) + ": " + Shown(p, e.name)));
}

const std::vector<Expected> kChanged = {
    {"发布数量_选择框", "1"},
    {"发布数量_编辑框", "25"},
    {"发布完成后关机_选择框", "1"},
    {"定时关机_选择框", "1"},
    {"时间_组合框", "22:30"},
    {"单个标题失败重发次数_组合框", "重发2次"},
    {"列表失败循环_选择框", "1"},
    {"发布时段_选择框", "1"},
    {"发布时段起始_时间框", "00:00"},
    {"发布时段结束_时间框", "08:30"},
    {"每日上限_选择框", "1"},
    {"每日上限_编辑框", "120"},
    {"定时开始_选择框", "1"},
    {"定时开始_时间框", "07:45"},
    {"发布内容选择_选择框", "1"},
    {"图片选择方式_选择框", "1"},
    {"组合框2", "3"},
    {"每条信息最少图片数_微调框", "2"},
    {"每条信息最多图片数_微调框", "5"},
    {"开始页_编辑框", "2"},
    {"结束页_编辑框", "9"},
    {"编辑框1", "不锈钢保温杯"},
    {"组合框1", "最近一星期收录页"},
};

const std::vector<Expected> kDefaults = {
    {"发布数量_选择框", "0"},
    {"发布数量_编辑框", "8"},
    {"发布完成后关机_选择框", "0"},
    {"定时关机_选择框", "0"},
    {"时间_组合框", "23:00"},
    {"单个标题失败重发次数_组合框", "不重发"},
    {"列表失败循环_选择框", "0"},
    {"发布时段_选择框", "0"},
    {"发布时段起始_时间框", "08:00"},
    {"发布时段结束_时间框", "22:00"},
    {"每日上限_选择框", "0"},
    {"每日上限_编辑框", "50"},
    {"定时开始_选择框", "0"},
    {"定时开始_时间框", "09:00"},
    {"图片选择方式_选择框", "0"},
    {"组合框2", "1"},
    {"每条信息最少图片数_微调框", "1"},
    {"每条信息最多图片数_微调框", "3"},
    {"供求信息_组合框", "产品信息"},
    {"供求信息类型_组合框", "销售中的产品"},
    {"开始页_编辑框", "1"},
    {"结束页_编辑框", "1"},
    {"编辑框1", ""},
    {"组合框1", "总收录页"},
};

// What a seller does: ticks, types and picks, as on the screen.
void ChangeEverything(Program& p) {
  for (const char* box : {"发布数量_选择框", "发布完成后关机_选择框", "定时关机_选择框",
                          "列表失败循环_选择框", "发布时段_选择框", "发布内容选择_选择框",
                          "图片选择方式_选择框"})
    p.Find<QCheckBox>(box)->click();
  p.Find<QTimeEdit>("发布时段起始_时间框")->setTime(QTime(0, 0));
  p.Find<QTimeEdit>("发布时段结束_时间框")->setTime(QTime(8, 30));
  p.Find<QLineEdit>("发布数量_编辑框")->setText(QStringLiteral("25"));
  p.Find<QCheckBox>("每日上限_选择框")->click();
  p.Find<QLineEdit>("每日上限_编辑框")->setText(QStringLiteral("120"));
  p.Find<QCheckBox>("定时开始_选择框")->click();
  p.Find<QTimeEdit>("定时开始_时间框")->setTime(QTime(7, 45));
  p.Find<QComboBox>("时间_组合框")->setCurrentText(QStringLiteral("22:30"));
  p.Find<QComboBox>("单个标题失败重发次数_组合框")->setCurrentIndex(2);
  p.Find<QComboBox>("组合框2")->setCurrentText(QStringLiteral("3"));
  // From below the bound up: the other box gives way, so the range stays whole.
  p.Find<QSpinBox>("每条信息最少图片数_微调框")->setValue(5);
  QCOMPARE(p.Find<QSpinBox>("每条信息最多图片数_微调框")->value(), 5);
  p.Find<QSpinBox>("每条信息最少图片数_微调框")->setValue(2);
  p.Find<QLineEdit>("开始页_编辑框")->setText(QStringLiteral("2"));
  p.Find<QLineEdit>("结束页_编辑框")->setText(QStringLiteral("9"));
  p.Find<QLineEdit>("编辑框1")->setText(QStringLiteral("不锈钢保温杯"));
  p.Find<QComboBox>("组合框1")->setCurrentIndex(3);
}

}  // namespace

class RememberedSettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { orvanta::ui::testing::SuppressMessages(true); }

  void everySettingComesBackAfterARestart() {
    TempDir dir;
    QVERIFY(CopyShippedDatabase(dir));
    {
      Program p(dir);
      QVERIFY(p.Start());
      ExpectShown(p, kDefaults);
      ChangeEverything(p);
      QVERIFY(p.Config()->HasUnsavedChanges());
      QVERIFY(p.SaveByButton());
      QVERIFY(!p.Config()->HasUnsavedChanges());
    }
    Program p(dir);
    QVERIFY(p.Start());
    ExpectShown(p, kChanged);
    // The choices act, not only show: the picture mode is the remembered one from the start.
    QCOMPARE(p.state.imageLibrary.ChoiceMode(), ImageChoiceMode::kSequential);
    QCOMPARE(p.state.imageLibrary.Settings().maxpic, std::string("5"));
    QVERIFY(!p.Config()->HasUnsavedChanges());

    // Save-as carries them along to the new configuration, which then loads them.
    QSignalSpy saved(p.Config(), &ConfigUi::saveFinished);
    QVERIFY(p.Config()->StartSaveAs("夏季促销"));
    QVERIFY(saved.wait(20000));
    QVERIFY(saved.at(0).at(0).toBool());
    QCOMPARE(ExtrasFromMap(p.state.configStore->ReadExtras("夏季促销").Value()),
             ExtrasFromMap(p.state.configStore->ReadExtras("默认配置").Value()));
  }

  void aLandedFileStartsWithDefaultsAndIsBroughtForward() {
    TempDir dir;
    QVERIFY(orvanta::testing::BuildLandedDatabase(dir.Path()));
    {
      Program p(dir);  // opens the store: the upgrade runs here
      QCOMPARE(Database::Open(dir.File("dat.db"), Database::Access::kReadOnly)
                   .Value()
                   .UserVersion()
                   .Value(),
               ConfigSchemaVersion());
      QVERIFY(p.Start());
      QCOMPARE(p.Window().StatusText(1), QStringLiteral("当前配置：默认配置"));
      ExpectShown(p, kDefaults);
      ChangeEverything(p);
      QVERIFY(p.SaveByButton());
    }
    Program p(dir);
    QVERIFY(p.Start());
    ExpectShown(p, kChanged);
  }
};

QTEST_MAIN(RememberedSettingsTest)
#include "remembered_settings_test.moc"
