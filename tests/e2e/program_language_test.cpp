// The whole program through its own start-up: Qt's own buttons and menus speak Chinese. The close
// question is answered through its real message box ("否"), whose buttons must read "是" / "否" /
// "取消", and an edit box's context menu carries Chinese texts.
//
// Runs in process (no QTest::qExec: RunApplication owns the event loop); the exit code says it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "app/Application.h"
#include "shell/MainWindow.h"
#include "support/ui/UiSupport.h"

using namespace orvanta::ui;

namespace {

using orvanta::testing::ShownMainWindow;

// "是(&Y)" reads "是(Y)" and "撤消(&U)\tCtrl+Z" reads "撤消(U)": the mnemonic marker and the
// shortcut say nothing about the language.
QString Plain(QString text) {
  return text.section(QLatin1Char('\t'), 0, 0).remove(QLatin1Char('&'));
}

bool HasLatinWord(const QString& text) {
  return text.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}")));
}

// The texts of the edit box's own context menu; empty when one reads English.
QString EnglishContextMenuText(MainWindow& w) {
  auto* edit = w.findChild<QLineEdit*>();
  if (!edit) return QStringLiteral("(no edit box)");
  std::unique_ptr<QMenu> menu(edit->createStandardContextMenu());
  for (QAction* a : menu->actions())
    if (!a->isSeparator() && HasLatinWord(Plain(a->text()))) return a->text();
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  // The browser profile and the demo folder stay out of the real user folders.
  QTemporaryDir home, program;
  for (const char* k : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
    qputenv(k, home.path().toLocal8Bit());
  const QString bin = QStringLiteral(ORVANTA_BIN_DIR);
  QDir().mkpath(program.path() + "/system/temp");
  for (const char* f : {"dat.db", "Config.ini", "system/temp/Pic_List.html"})
    QFile::copy(bin + "/" + f, program.path() + "/" + f);
  QFile(program.path() + "/dat.db").setPermissions(QFile::ReadOwner | QFile::WriteOwner);

  QApplication app(argc, argv);
  QString failure = QStringLiteral("the main window never came up");
  bool questionSeen = false;

  // Answers the close question by clicking its real "否" button, after reading both buttons.
  QTimer answer;
  answer.setInterval(100);
  QObject::connect(&answer, &QTimer::timeout, &app, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    answer.stop();
    questionSeen = true;
    QAbstractButton* yes = box->button(QMessageBox::Yes);
    QAbstractButton* no = box->button(QMessageBox::No);
    QAbstractButton* cancel = box->button(QMessageBox::Cancel);
    if (!yes || !no || !cancel) {
      failure = QStringLiteral("the close question has no 是 / 否 / 取消 buttons");
      box->reject();
      return;
    }
    const QString yesText = Plain(yes->text()), noText = Plain(no->text()),
                  cancelText = Plain(cancel->text());
    if (!yesText.startsWith(QStringLiteral("是")) || !noText.startsWith(QStringLiteral("否")) ||
        !cancelText.startsWith(QStringLiteral("取消")))
      failure = QStringLiteral("the close question's buttons read \"%1\" / \"%2\" / \"%3\"")
                    .arg(yesText, noText, cancelText);
    no->click();
  });

  QTimer poll;
  poll.setInterval(200);
  QObject::connect(&poll, &QTimer::timeout, &app, [&] {
    MainWindow* w = ShownMainWindow();
    if (!w) return;
    poll.stop();
    const QString english = EnglishContextMenuText(*w);
    failure = english.isEmpty() ? QString()
                                : QStringLiteral("an edit box's menu reads \"%1\"").arg(english);
    answer.start();
    w->close();
  });
  poll.start();
  QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(5); });

  const int code = RunApplication(app, program.path().toStdString());
  if (!questionSeen && failure.isEmpty()) failure = QStringLiteral("no close question was asked");
  if (!failure.isEmpty()) {
    std::fprintf(stderr, "FAIL: %s\n", qPrintable(failure));
    return 1;
  }
  std::printf("PASS: Qt's own texts read Chinese (exit code %d)\n", code);
  return code;
}
