// The "参数设置" page as the whole program builds it (its own start-up, skin and window size,
// on a folder of copies of what the build lays out): the left panel reads well at the default
// window size, and the wheel scrolls it to its end even over its combo boxes and lists.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSpontaneKeyEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include "app/Application.h"
#include "shell/Dialogs.h"
#include "shell/MainWindow.h"
#include "config/ComponentValues.h"
#include "support/ui/UiSupport.h"

using namespace orvanta::ui;

namespace {

using orvanta::testing::ShownMainWindow;

// `inner`'s rectangle in `outer`'s coordinates lies inside `outer`.
bool LiesWithin(const QWidget* inner, const QWidget* outer) {
  const QRect r(inner->mapTo(outer, QPoint(0, 0)), inner->size());
  return outer->rect().contains(r);
}

// One notch of the wheel down over `target`, as the window system delivers it: spontaneous
// events travel up to the parents that want them, synthesized ones do not. sendEvent() would
// mark it synthesized, so it goes to the application's notify() itself.
void WheelDown(QWidget* target) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(target, &wheel);
}

// The panel at the window's default size: titled group boxes, no title twice, every control and
// caption whole and inside its parent and the visible panel width.
void CheckPanelLayout(QScrollArea& scroll) {
  QWidget* panel = scroll.widget();
  QVERIFY(panel);
  QWidget* viewport = scroll.viewport();
  QVERIFY2(panel->width() <= viewport->width(), "the panel is wider than its scroll area");

  QSet<QString> titles;
  for (QGroupBox* box : panel->findChildren<QGroupBox*>()) {
    QVERIFY2(!box->title().trimmed().isEmpty(), qPrintable(box->objectName()));
    QVERIFY2(!titles.contains(box->title()), qPrintable("twice: " + box->title()));
    titles.insert(box->title());
    QVERIFY2(LiesWithin(box, panel), qPrintable(box->objectName()));
  }
  for (const char* name : orvanta::kInputControlNames) {
    auto* control = panel->findChild<QWidget*>(QString::fromUtf8(name));
    QVERIFY2(control && control->isVisible(), name);
    QVERIFY2(LiesWithin(control, control->parentWidget()), name);
    QVERIFY2(control->mapTo(panel, QPoint(control->width(), 0)).x() <= viewport->width(), name);
    QVERIFY2(control->width() >= control->minimumSizeHint().width(), name);
  }
  for (QLabel* label : panel->findChildren<QLabel*>()) {
    QVERIFY2(LiesWithin(label, label->parentWidget()), qPrintable(label->text()));
    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable("cut: " + label->text()));
  }
}

// Wheel turns over an unfocused combo box and an unfocused list carry the panel to its end; the
// combo box keeps its choice and the last control is then fully in view.
void CheckWheelScrollsToTheEnd(QScrollArea& scroll) {
  QScrollBar* bar = scroll.verticalScrollBar();
  QVERIFY2(bar->maximum() > 0, "nothing to scroll at the default size");
  auto* combo = scroll.widget()->findChild<QComboBox*>(QStringLiteral("新闻标签_组合框1"));
  auto* list = scroll.widget()->findChild<QListWidget*>(QStringLiteral("列表框1"));
  QVERIFY(combo && list);
  combo->addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
  combo->setCurrentIndex(0);
  for (int i = 0; i < 40; ++i) list->addItem(QStringLiteral("类目%1").arg(i));
  QApplication::processEvents();  // the list lays its items out: it has a range of its own
  QVERIFY(list->verticalScrollBar()->maximum() > 0);
  QVERIFY(!combo->hasFocus() && !list->hasFocus());

  bar->setValue(0);
  WheelDown(list->viewport());
  QVERIFY2(bar->value() > 0, "an unfocused list stopped the wheel");
  for (int i = 0; i < 50 && bar->value() < bar->maximum(); ++i) WheelDown(combo);
  QCOMPARE(bar->value(), bar->maximum());
  QCOMPARE(combo->currentIndex(), 0);
  QCOMPARE(list->verticalScrollBar()->value(), 0);

  auto* last =
      scroll.widget()->findChild<QWidget*>(QString::fromUtf8(orvanta::kInputControlNames.back()));
  QVERIFY2(LiesWithin(last, scroll.viewport()), "the last control stays out of view");
}

}  // namespace

class ParameterPageTest : public QObject {
  Q_OBJECT
 private slots:
  void leftPanelReadsAndScrollsToItsEnd() {
    QTemporaryDir program;
    const QString bin = QStringLiteral(ORVANTA_BIN_DIR);
    QVERIFY(QDir().mkpath(program.path() + "/system/temp"));
    for (const char* f : {"dat.db", "Config.ini", "system/temp/Pic_List.html"})
      QVERIFY(QFile::copy(bin + "/" + f, program.path() + "/" + f));
    QFile(program.path() + "/dat.db").setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    bool checked = false;
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, this, [&] {
      MainWindow* w = ShownMainWindow();
      if (!w) return;
      poll.stop();
      w->PressHeaderObject(6);
      auto* scroll = w->PageWidget(Page::k参数设置)->findChild<QScrollArea*>(
          QStringLiteral("参数设置_滚动区"));
      if (scroll && w->Tabs()->currentIndex() == 5) {
        QApplication::processEvents();
        CheckPanelLayout(*scroll);
        CheckWheelScrollsToTheEnd(*scroll);
        checked = true;
      }
      testing::SetNextAnswer(QMessageBox::No);
      w->close();
    });
    poll.start();
    QTimer::singleShot(120000, qApp, [] { QCoreApplication::exit(5); });
    QCOMPARE(RunApplication(*qApp, program.path().toStdString()), 0);
    QVERIFY2(checked, "the parameter page was not found");
  }
};

int main(int argc, char** argv) {
  // The browser profile and the window's remembered place stay out of the real user folders.
  QTemporaryDir home;
  for (const char* k : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
    qputenv(k, home.path().toLocal8Bit());
  QApplication app(argc, argv);
  ParameterPageTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "parameter_page_test.moc"
