#include "config/ui/ConfigManagerWindow.h"

#include <QEvent>
#include <QPointer>
#include <memory>
#include <optional>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "config/ConfigStore.h"
#include "shell/Dialogs.h"
#include "shell/NamedWidgets.h"

namespace orvanta::ui {
namespace {

constexpr int kIdRole = Qt::UserRole;
constexpr int kCurrentRole = Qt::UserRole + 1;

}  // namespace

ConfigManagerWindow::ConfigManagerWindow(ConfigUi& config, ConfigManagerMode mode, QWidget* parent)
    : QDialog(parent), config_(config) {
  setObjectName(QStringLiteral("ConfigManagerWindow"));
  setFixedSize(380, 262);
  setModal(true);

  list_ = Named<QTreeWidget>("配置_超级列表框", this);
  list_->setGeometry(7, 7, 360, 192);
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("配置名称"), QStringLiteral("当前配置")});
  list_->setColumnWidth(0, 200);
  list_->setColumnWidth(1, 130);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);

  nameLabel_ = Named<QLabel>("配置名_标签", "配置名：", this);
  nameLabel_->setGeometry(8, 203, 48, 24);
  name_ = Named<QLineEdit>("配置名_编辑框", kNameHint, this);
  name_->setGeometry(62, 203, 218, 24);
  // eventFilter compares against name_, so the pointer must be set before the filter is installed.
  name_->installEventFilter(this);
  save_ = Named<QPushButton>("保存配置_按钮", "保存配置", this);
  save_->setGeometry(287, 166, 80, 27);
  delete_ = Named<QPushButton>("删除配置_按钮", "删除配置", this);
  delete_->setGeometry(7, 201, 80, 27);
  load_ = Named<QPushButton>("载入配置_按钮", "载入配置", this);
  load_->setGeometry(287, 201, 80, 27);
  ShowHint();

  // The two sets of controls share space: delete_ at (7, 201) covers the name label at (8, 203),
  // so just one set may be visible.
  if (mode == ConfigManagerMode::k导入配置) {
    setWindowTitle(QStringLiteral("导入配置："));
    save_->hide();
    nameLabel_->hide();
    name_->hide();
  } else {
    setWindowTitle(QStringLiteral("配置另存为："));
    delete_->hide();
    load_->hide();
    // Takes the place of the hidden load_. The name box ends at x = 62 + 218 = 280, which leaves 7
    // pixels before the button.
    save_->move(287, 201);
    // The list is for reference here; the name box gets the first click.
    save_->setDefault(true);
  }
  connect(delete_, &QPushButton::clicked, this, &ConfigManagerWindow::DeleteSelected);
  connect(load_, &QPushButton::clicked, this, &ConfigManagerWindow::LoadSelected);
  connect(save_, &QPushButton::clicked, this, &ConfigManagerWindow::SaveAs);
  if (mode == ConfigManagerMode::k导入配置)
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &ConfigManagerWindow::LoadSelected);
  FillList();
}

void ConfigManagerWindow::FillList() {
  list_->clear();
  listReady_ = false;
  delete_->setEnabled(false);
  load_->setEnabled(false);
  if (!config_.Store()) return;
  auto* reading = new QTreeWidgetItem(list_, {QString::fromUtf8(kReadingText)});
  reading->setFlags(Qt::NoItemFlags);
  // Read on a worker: another writer may hold dat.db for seconds, and the dialog must answer.
  ConfigStore* store = config_.Store();
  auto rows = std::make_shared<std::optional<DbResult<std::vector<ConfigRow>>>>();
  config_.RunStoreWork([store, rows] { *rows = store->ListConfigs(); },
                       [self = QPointer<ConfigManagerWindow>(this), rows] {
                         if (self) self->ShowList(*rows);
                       });
}

void ConfigManagerWindow::ShowList(const std::optional<DbResult<std::vector<ConfigRow>>>& rows) {
  list_->clear();
  delete_->setEnabled(true);
  load_->setEnabled(true);
  listReady_ = true;
  if (!rows || rows->IsFailed()) {
    // An empty list would read as "no configurations yet".
    ShowMessage(this, QStringLiteral("提示："),
                QStringLiteral("读取配置列表失败：") +
                    (rows ? QString::fromStdString(DescribeForSeller(rows->Error()))
                          : QStringLiteral("无法启动读取线程")));
    emit listFilled();
    return;
  }
  for (const ConfigRow& row : **rows) {
    auto* item = new QTreeWidgetItem(list_);
    item->setText(0, QString::fromStdString(row.配置名称));
    item->setText(1, row.是否当前配置 == 1 ? QStringLiteral("√") : QStringLiteral("×"));
    item->setData(0, kIdRole, row.id);
    item->setData(0, kCurrentRole, row.是否当前配置 == 1);
  }
  emit listFilled();
}

void ConfigManagerWindow::DeleteSelected() {
  QTreeWidgetItem* item = list_->currentItem();
  ConfigStore* store = config_.Store();
  if (!listReady_ || !item || !item->isSelected() || !store) return;
  const int id = item->data(0, kIdRole).toInt();
  const QString name = item->text(0);
  // The store refuses the current configuration too; saying why spares the seller a guess.
  if (item->data(0, kCurrentRole).toBool()) {
    ShowMessage(this, QStringLiteral("提示："),
                QStringLiteral("“%1”是当前正在使用的配置，不能删除！").arg(name));
    return;
  }
  // A deleted configuration takes every stored list and setting with it: one click is not enough.
  if (AskQuestion(this, QStringLiteral("提示："),
                  QStringLiteral("确定要删除配置“%1”吗？删除后无法恢复。").arg(name)) !=
      QMessageBox::Yes) {
    return;
  }
  delete_->setEnabled(false);
  load_->setEnabled(false);
  auto deleted = std::make_shared<std::optional<DbStatus>>();
  config_.RunStoreWork([store, id, deleted] { *deleted = store->DeleteConfig(id); },
                       [self = QPointer<ConfigManagerWindow>(this), deleted] {
                         if (!self) return;
                         if (*deleted && !**deleted) {
                           ShowMessage(
                               self, QStringLiteral("提示："),
                               QStringLiteral("删除配置失败：") +
                                   QString::fromStdString(DescribeForSeller((*deleted)->Error())));
                         }
                         self->FillList();
                       });
}

void ConfigManagerWindow::LoadSelected() {
  QTreeWidgetItem* item = list_->currentItem();
  if (!listReady_ || !item || !item->isSelected()) return;
  // The current configuration loads too: that is how the seller gets its stored state back.
  if (config_.SwitchTo(item->data(0, kIdRole).toInt(), item->text(0).toStdString(), this)) accept();
}

void ConfigManagerWindow::SaveAs() {
  QString name = name_->text();
  // The hint is real text in the box, so it has to be told apart from a typed name here.
  if (name == QString::fromUtf8(kNameHint) || name.trimmed().isEmpty()) return;
  // accept() hides the dialog, but exec() returns only after this slot ends, so the opener still
  // sees the saveStarted_ set below.
  accept();
  saveStarted_ = config_.StartSaveAs(name.toStdString(), closing_);
}

void ConfigManagerWindow::ShowHint() {
  name_->setStyleSheet(QStringLiteral("color: rgb(192, 192, 192);"));
  name_->setText(QString::fromUtf8(kNameHint));
}

// Leaving the box brings the hint back only if nothing was typed. Events go on to the base class,
// so the line edit still handles its own focus changes.
bool ConfigManagerWindow::eventFilter(QObject* watched, QEvent* e) {
  if (watched == name_) {
    if (e->type() == QEvent::FocusIn) {
      name_->setStyleSheet(QStringLiteral("color: black;"));
      name_->clear();
    } else if (e->type() == QEvent::FocusOut && name_->text().isEmpty()) {
      ShowHint();
    }
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace orvanta::ui
