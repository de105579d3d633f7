// The captcha area on the publishing page: every control at its place with its caption, the
// whole area disabled, the automatic-mode group hidden, and clicks changing nothing.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QtTest>

#include "app/AppState.h"
#include "shell/MainWindow.h"
#include "app/Pages.h"

using namespace orvanta;
using namespace orvanta::ui;

class CaptchaPanelTest : public QObject {
  Q_OBJECT
  std::unique_ptr<AppState> state_;
  std::unique_ptr<MainWindow> window_;
  // Owned by the window's widget tree, so it dangles once window_ is reset.
  QGroupBox* area_ = nullptr;

 private slots:
  void initTestCase() {
    state_ = std::make_unique<AppState>();
    window_ = std::make_unique<MainWindow>(WindowFactsOf(*state_));
    PopulatePages(*window_, *state_);
    window_->show();
    area_ = window_->PageWidget(Page::k发布信息)->findChild<QGroupBox*>(
        QStringLiteral("验证码识别区_分组框"));
    QVERIFY(area_);
  }
  void cleanupTestCase() { window_.reset(); }

  void controlsSitAtTheirPlaces() {
    QCOMPARE(area_->title(), QStringLiteral("验证码识别区"));
    QCOMPARE(area_->size(), QSize(248, 103));
    QVERIFY(area_->isVisible());
    QVERIFY(!area_->isEnabled());
    struct Control {
      const char* name;
      const char* caption;  // nullptr: none
      // Relative to the control's direct parent, as QWidget::geometry() reports it.
      QRect place;
    } controls[] = {
        {"验证码_图片框", nullptr, {10, 17, 120, 40}},
        {"验证码_编辑框", nullptr, {138, 17, 102, 40}},
        {"手动模式_单选框", "手动模式", {8, 63, 80, 16}},
        {"自动模式_单选框", "自动模式", {8, 81, 80, 16}},
        {"自动模式选择_分组框", "自动模式选择：", {73, 10, 168, 88}},
        {"自动模式_自动打码_单选框", "打码平台代打码(收费)", {12, 22, 148, 24}},
        {"自动模式_软件识别_单选框", "软件自动识别  (推荐)", {12, 51, 147, 24}},
        {"提交打码_按钮", "提交", {96, 64, 68, 30}},
        {"自动打码配置_按钮", "打码配置", {172, 64, 68, 30}},
    };
    for (const Control& c : controls) {
      auto* w = area_->findChild<QWidget*>(QString::fromUtf8(c.name));
      QVERIFY2(w, c.name);
      QCOMPARE(w->geometry(), c.place);
      // Also false when only an ancestor is disabled, so this does not prove that the control was
      // disabled by itself.
      QVERIFY2(!w->isEnabled(), c.name);
      if (!c.caption) continue;
      QString caption;
      if (auto* b = qobject_cast<QAbstractButton*>(w)) caption = b->text();
      // QGroupBox is no QAbstractButton, so its caption has to come from title().
      if (auto* g = qobject_cast<QGroupBox*>(w)) caption = g->title();
      QCOMPARE(caption, QString::fromUtf8(c.caption));
    }
    auto* automatic = area_->findChild<QGroupBox*>(QStringLiteral("自动模式选择_分组框"));
    // isHidden() tells that the group itself is hidden; !isVisible() would also hold if just a
    // parent were.
    QVERIFY(automatic->isHidden());
    QVERIFY(area_->findChild<QWidget*>(QStringLiteral("手动模式_单选框"))->isVisible());
  }

  void clicksChangeNothing() {
    auto* edit = area_->findChild<QLineEdit*>(QStringLiteral("验证码_编辑框"));
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, "abcd");
    // An empty text equals a null QString here.
    QCOMPARE(edit->text(), QString());
    for (const char* name : {"手动模式_单选框", "自动模式_单选框"}) {
      auto* radio = area_->findChild<QRadioButton*>(QString::fromUtf8(name));
      QTest::mouseClick(radio, Qt::LeftButton);
      // Holds for both radio buttons, so neither mode is selected.
      QVERIFY2(!radio->isChecked(), name);
    }
    for (const char* name : {"提交打码_按钮", "自动打码配置_按钮"}) {
      auto* button = area_->findChild<QPushButton*>(QString::fromUtf8(name));
      // Attached before the click, since a spy records only later signals.
      QSignalSpy clicked(button, &QPushButton::clicked);
      QTest::mouseClick(button, Qt::LeftButton);
      QCOMPARE(clicked.count(), 0);
    }
    QVERIFY(area_->findChild<QGroupBox*>(QStringLiteral("自动模式选择_分组框"))->isHidden());
    QVERIFY(!area_->isEnabled());
  }
};

// The pages include the embedded browsers: keep their profile in test-mode folders.
int main(int argc, char** argv) {
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  CaptchaPanelTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "captcha_panel_test.moc"
