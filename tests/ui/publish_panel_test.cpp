// The publishing controls of page 0 as the program builds them: their names and first states,
// the interval boxes correcting themselves, the radio buttons following the publish types, the
// failure-loop explanation, the starts refused with their reason, what a start from one row says,
// and the buttons during a run.
// (The shut-down at the end of a run has a test of its own, with a real configuration save.)
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <thread>

#include "app/AppState.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"
#include "config/ui/ConfigUi.h"
#include "publish/ui/PublishRun.h"
#include "support/ui/UiSupport.h"

using orvanta::AppState;
using orvanta::PublishType;
using namespace orvanta::ui;

namespace {
// The two flags are the strings "true" and "false", not booleans.
PublishType Type(const char* title, const char* checked, const char* disabled) {
  PublishType t;
  t.发布类型标题 = title;
  t.发布类型是否选中 = checked;
  t.是否禁用 = disabled;
  return t;
}
}  // namespace

class PublishPanelTest : public QObject {
  Q_OBJECT

 private:
  template <class T>
  T* Find(const char* name) {
    return orvanta::testing::RequireChild<T>(*window_, name);
  }
  PublishRun& Run() { return *parts_.run; }

  // Declared before window_ so that it outlives it; cleanup() keeps the same order by hand.
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  // Filled by PopulatePages(). After cleanup() has dropped the window, Run() must not be used
  // until init() has filled this again.
  WindowParts parts_;

 private slots:
  void init() {
    state_ = std::make_unique<AppState>();
    // Nothing in this test may reach the network: every connection goes to a closed local port.
    state_->endpoints.ConnectToOverride = "127.0.0.1:1";
    window_ = std::make_unique<MainWindow>(WindowFactsOf(*state_));
    parts_ = PopulatePages(*window_, *state_);
    window_->show();
    testing::SuppressMessages(true);
    testing::TakeShownTexts();
  }
  void cleanup() {
    window_.reset();
    state_.reset();
  }

  void controlsAndTheirFirstState() {
    QVERIFY(Find<QWidget>("发布控制_分组框")->isAncestorOf(Find<QWidget>("fabuleixing4")));
    QCOMPARE(Find<QLabel>("标签34")->text(), QStringLiteral("发布类型："));
    QCOMPARE(Find<QLineEdit>("发布间隔起始_编辑框")->text(), QStringLiteral("8"));
    QCOMPARE(Find<QLineEdit>("发布间隔结束_编辑框")->text(), QStringLiteral("20"));
    QCOMPARE(Find<QLineEdit>("发布数量_编辑框")->text(), QStringLiteral("8"));
    // With no publish types loaded yet, each button shows the placeholder "-".
    for (const char* name : {"fabuleixing1", "fabuleixing2", "fabuleixing3", "fabuleixing4"}) {
      QCOMPARE(Find<QRadioButton>(name)->text(), QStringLiteral("-"));
    }
    auto* retries = Find<QComboBox>("单个标题失败重发次数_组合框");
    QCOMPARE(retries->currentText(), QStringLiteral("不重发"));
    // The entry's data carries the number of retries, so the run need not read it from the text.
    QCOMPARE(retries->itemData(2).toInt(), 2);
    auto* time = Find<QComboBox>("时间_组合框");
    // The steps are uneven: from 1:00, 22 hourly steps would end at 23:00 and 22 half-hour steps
    // at 12:00, but entry 22 is 22:30. Code that works out a time from the index alone would go
    // wrong.
    QCOMPARE(time->count(), 26);
    QCOMPARE(time->itemText(0), QStringLiteral("1:00"));
    QCOMPARE(time->itemText(22), QStringLiteral("22:30"));
    QCOMPARE(time->itemText(25), QStringLiteral("0:00"));
    QCOMPARE(time->currentText(), QStringLiteral("23:00"));
    QVERIFY(!Find<QPushButton>("停止发布信息_按钮")->isEnabled());
    QCOMPARE(Find<QPushButton>("刷新网页_按钮")->text(), QStringLiteral("刷新网页"));
    QCOMPARE(Run().Timer()->objectName(), QStringLiteral("时钟1"));
  }

  void intervalBoxesCorrectThemselves() {
    auto* from = Find<QLineEdit>("发布间隔起始_编辑框");
    auto* to = Find<QLineEdit>("发布间隔结束_编辑框");
    // A raised box says so beside the boxes until the next edit.
    auto* note = Find<QLabel>("发布间隔提示_标签");
    QVERIFY(!note->isVisible());
    QCOMPARE(note->text(), QStringLiteral("发布间隔至少 20–30 秒，已自动调整"));
    struct Case {
      QLineEdit* box;
      const char* typed;
      const char* afterTyping;
      const char* afterLeaving;
      bool noted;
    } cases[] = {
        {from, "5", "5", "20", true},     {from, "45", "45", "45", false},
        {from, "abc", "abc", "20", true}, {to, "31", "31", "31", false},
        {to, "2", "2", "30", true},       {to, "25", "30", "30", true},
        {to, "x", "x", "30", true},
    };
    for (const Case& c : cases) {
      c.box->setFocus();
      QTRY_VERIFY(c.box->hasFocus());
      c.box->clear();
      QTest::keyClicks(c.box, QString::fromUtf8(c.typed));
      QCOMPARE(c.box->text(), QString::fromUtf8(c.afterTyping));
      Find<QWidget>("标题列表框")->setFocus();
      QTRY_VERIFY(!c.box->hasFocus());
      QCOMPARE(c.box->text(), QString::fromUtf8(c.afterLeaving));
      QVERIFY2(note->isVisible() == c.noted, c.typed);
    }
  }

  void radioButtonsFollowTheTypesReplacedFromAnotherThread() {
    std::thread loader([this] {
      state_->publishTypes.ReplaceAll({Type("供应信息", "false", "false"),
                                       Type("求购信息", "true", "false"),
                                       Type("公司介绍", "false", "true")});
    });
    // After the join the list is replaced for certain, but the buttons are updated on the window's
    // own thread, so the next check has to let the event loop run.
    loader.join();
    QTRY_COMPARE(Find<QRadioButton>("fabuleixing2")->text(), QStringLiteral("求购信息"));
    QVERIFY(Find<QRadioButton>("fabuleixing2")->isChecked());
    QVERIFY(!Find<QRadioButton>("fabuleixing1")->isChecked());
    // The third type is disabled by its own flag, the fourth button because no type stands behind
    // it.
    QVERIFY(!Find<QRadioButton>("fabuleixing3")->isEnabled());
    QCOMPARE(Find<QRadioButton>("fabuleixing4")->text(), QStringLiteral("-"));
    QVERIFY(!Find<QRadioButton>("fabuleixing4")->isEnabled());

    // Choosing a type selects it and shows the page of the offer browser.
    Find<QRadioButton>("fabuleixing1")->click();
    // Current() counts from one: the first button gives 1.
    QCOMPARE(state_->publishTypes.Current(), 1);
    QCOMPARE(window_->Tabs()->currentIndex(), 5);
    state_->publishTypes.ReplaceAll({});
    QTRY_COMPARE(Find<QRadioButton>("fabuleixing1")->text(), QStringLiteral("-"));
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so emptying the
    // list takes more than that call to clear the mark.
    QVERIFY(!Find<QRadioButton>("fabuleixing1")->isChecked());
  }

  void failureLoopExplainsItself() {
    Find<QCheckBox>("列表失败循环_选择框")->setChecked(true);
    // Taking the texts also empties the store, so the later check sees only what unticking would
    // show.
    const QStringList shown = testing::TakeShownTexts();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].contains(QStringLiteral("逐个进行尝试重发1次")));
    Find<QCheckBox>("列表失败循环_选择框")->setChecked(false);
    QVERIFY(testing::TakeShownTexts().isEmpty());
  }

  void aStartThatCannotRunSaysWhyAndStartsNothing() {
    state_->publishTypes.ReplaceAll({Type("供应信息", "true", "false")});
    state_->market.login.SetLoginConfirmed(true);
    state_->sessionCookie.Set("cookie2=x");
    auto* start = Find<QPushButton>("发布信息_按钮");
    struct Case {
      const char* name;
      int rows;
      bool countTicked;
      const char* count;
      const char* from;
      const char* to;
      const char* status;
    } cases[] = {
        {"empty list", 0, false, "8", "20", "30", "标题列表为空，请先导入或添加标题！"},
        {"count not a number", 2, true, "abc", "20", "30", "发布数量必须是大于0的整数！"},
        {"count 0", 2, true, "0", "20", "30", "发布数量必须是大于0的整数！"},
        {"interval 50-30", 2, false, "8", "50", "30", "发布间隔的结束值不能小于起始值！"},
    };
    for (const Case& c : cases) {
      state_->titleList.Clear();
      for (int i = 0; i < c.rows; ++i) state_->titleList.AppendTitle("标题 " + std::to_string(i));
      Find<QCheckBox>("发布数量_选择框")->setChecked(c.countTicked);
      Find<QLineEdit>("发布数量_编辑框")->setText(QString::fromUtf8(c.count));
      Find<QLineEdit>("发布间隔起始_编辑框")->setText(QString::fromUtf8(c.from));
      Find<QLineEdit>("发布间隔结束_编辑框")->setText(QString::fromUtf8(c.to));
      start->click();
      QVERIFY2(window_->StatusText(2) == QString::fromUtf8(c.status), c.name);
      QVERIFY2(!Run().Scheduler().Running() && !Run().Timer()->isActive(), c.name);
      QVERIFY2(start->isEnabled() && Find<QPushButton>("删除选中_按钮")->isEnabled(), c.name);
      for (size_t i = 0; i < state_->titleList.RowCount(); ++i) {
        QVERIFY2(state_->titleList.Row(i)->publishType.empty(), c.name);
      }
    }
    Find<QLineEdit>("发布间隔结束_编辑框")->setText(QStringLiteral("60"));
    // A ticked picture group without pictures would fail every row.
    const int group = state_->imageLibrary.AddGroup("春季新品");
    QVERIFY(state_->imageLibrary.SelectGroup(group));
    start->click();
    QCOMPARE(window_->StatusText(2), QStringLiteral("打勾的图片分组“春季新品”中没有图片"));
    QVERIFY(!Run().Scheduler().Running() && !Run().Timer()->isActive());
    QVERIFY(start->isEnabled());
    QVERIFY(state_->imageLibrary.AddImage(group, "http://127.0.0.1:1/a.jpg") > 0);
    // Mended, the same list starts.
    start->click();
    QVERIFY(Run().Scheduler().Running());
    Find<QPushButton>("停止发布信息_按钮")->click();
    QCOMPARE(window_->StatusText(2), QStringLiteral("发布结束：成功 0，失败 0，跳过 0"));
  }

  // One selected row runs to the end of the list (or for 发布数量 rows): the start says so, and
  // the run's countdown keeps saying it; other starts say nothing of the kind.
  void aStartFromOneRowSaysWhereItGoes() {
    state_->publishTypes.ReplaceAll({Type("供应信息", "true", "false")});
    state_->market.login.SetLoginConfirmed(true);
    state_->sessionCookie.Set("cookie2=x");
    for (int i = 0; i < 6; ++i) state_->titleList.AppendTitle("标题 " + std::to_string(i));
    struct Case {
      std::vector<size_t> selected;
      bool countTicked;
      const char* said;  // empty: no such text
      const char* kept;  // after the countdown
    } cases[] = {
        {{2}, false, "将从第 3 行开始发布，直到列表末尾", "（第 3 行起至列表末尾）"},
        {{4}, true, "将从第 5 行开始发布", "（第 5 行起）"},
        {{1, 3}, false, "", ""},
        {{}, false, "", ""},
    };
    for (const Case& c : cases) {
      state_->titleList.DeselectAllTitles();
      for (size_t row : c.selected) state_->titleList.SetSelected(row, true);
      Find<QCheckBox>("发布数量_选择框")->setChecked(c.countTicked);
      Find<QPushButton>("发布信息_按钮")->click();
      QVERIFY(Run().Scheduler().Running());
      const QString said = QString::fromUtf8(c.said);
      if (!said.isEmpty()) {
        QCOMPARE(window_->StatusText(2), said);
        QTRY_VERIFY(
            window_->StatusText(2).startsWith(QStringLiteral("预计下次发布时间倒计时为：")));
        QVERIFY(window_->StatusText(2).endsWith(QString::fromUtf8(c.kept)));
      } else {
        QTRY_VERIFY(
            window_->StatusText(2).startsWith(QStringLiteral("预计下次发布时间倒计时为：")));
        QVERIFY(!window_->StatusText(2).contains(QStringLiteral("行起")));
      }
      Find<QPushButton>("停止发布信息_按钮")->click();
      QVERIFY(!Run().Scheduler().Running());
    }
  }

  void buttonsDuringARunAndStopFromAnotherSubsystem() {
    state_->publishTypes.ReplaceAll({Type("供应信息", "true", "false")});
    state_->titleList.AppendTitle("a");
    state_->market.login.SetLoginConfirmed(true);
    state_->sessionCookie.Set("cookie2=x");
    Find<QPushButton>("发布信息_按钮")->click();
    QVERIFY(state_->PublishRunActive);
    QVERIFY(!Find<QPushButton>("发布信息_按钮")->isEnabled());
    QVERIFY(Find<QPushButton>("停止发布信息_按钮")->isEnabled());
    QVERIFY(!Find<QPushButton>("删除选中_按钮")->isEnabled());
    QVERIFY(Run().Timer()->isActive());
    emit parts_.config->runStopWanted(QStringLiteral("保存配置中..."));
    QVERIFY(!state_->PublishRunActive);
    QVERIFY(!Run().Timer()->isActive());
    QCOMPARE(window_->StatusText(2), QStringLiteral("保存配置中..."));
    QVERIFY(Find<QPushButton>("发布信息_按钮")->isEnabled());
    QVERIFY(Find<QPushButton>("删除选中_按钮")->isEnabled());
  }
};

int main(int argc, char** argv) {
  // Comes before the first init() builds the pages, so what they store under standard paths stays
  // out of the user's folders.
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  PublishPanelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "publish_panel_test.moc"
