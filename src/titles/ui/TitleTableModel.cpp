#include "titles/ui/TitleTableModel.h"

#include <QBrush>
#include <QColor>
#include <QStringList>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "shell/PostToUi.h"
#include "titles/TitleList.h"

namespace orvanta::ui {
namespace {
// Long enough to gather a worker's many small appends into one view update, short enough that
// the list still looks live.
constexpr int kFlushDelayMs = 30;

int ClampRows(size_t n) {
  return static_cast<int>(std::min<size_t>(n, INT_MAX));
}

// A cell shows at most this many bytes: a runaway line (a file without line breaks) must not make
// every repaint convert megabytes. The stored title stays whole.
constexpr size_t kMaxShownBytes = 4096;

QString Shown(std::string_view text) {
  if (text.size() <= kMaxShownBytes)
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  size_t cut = kMaxShownBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(cut)) + QChar(0x2026);
}

// A tooltip is a line on the screen, not a reader for a runaway title.
constexpr qsizetype kMaxToolTipChars = 200;
// The start of every failed row's status (publish/PublishWorker.h writes "发布失败[原因]:...").
constexpr std::string_view kFailedStatusPrefix = "发布失败";

// A row whose title GBK cannot carry: a pale red that stays apart from the skin's orange
// selection, with dark red text.
const QColor kLacksGbkBackground(0xFF, 0xE6, 0xE6);
const QColor kLacksGbkText(0xA3, 0x1F, 0x1F);

}  // namespace

QString TitleTableModel::LacksGbkHint() {
  return QStringLiteral(
      "此标题含GBK无法表示的字符（如表情符号、生僻字），发布时会跳过此行。"
      "可用“其他操作”→“去掉GBK无法表示的字符”去掉这些字符，或改写后重新添加");
}

QString TitleTableModel::LacksGbkNote(size_t rows) {
  if (rows == 0) return {};
  return QStringLiteral("，其中%1条含GBK无法表示的字符（已标红，鼠标移到该行可看说明）")
      .arg(qulonglong(rows));
}

TitleTableModel::TitleTableModel(TitleList& list, QObject* parent)
    : QAbstractTableModel(parent), list_(list) {
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(kFlushDelayMs);
  connect(timer_, &QTimer::timeout, this, &TitleTableModel::Flush);
  shownVersion_ = list_.StructureVersion();
  shownRows_ = ClampRows(list_.RowCount());
  observer_ = list_.AddObserver([this](const TitleListChange& c) {
    OnListChanged(static_cast<int>(c.kind), c.first, c.count);
  });
}

TitleTableModel::~TitleTableModel() {
  observer_.Reset();
}

void TitleTableModel::OnListChanged(int kind, size_t first, size_t count) {
  // Selection changes that the view itself just made need no echo back to it.
  if (kind == TitleListChange::kSelection && QThread::currentThread() == thread() &&
      applyingFromView_)
    return;
  bool arm = false;
  {
    std::lock_guard lock(pendingMutex_);
    if (kind == TitleListChange::kSelection) pendingSelection_ = true;
    if (kind == TitleListChange::kCellsChanged && count > 0) {
      dirtyFirst_ = std::min(dirtyFirst_, first);
      dirtyLast_ = std::max(dirtyLast_, first + count - 1);
    }
    if (!pendingArmed_) pendingArmed_ = arm = true;
  }
  if (arm) {
    PostToUi(this, [this] {
      if (!timer_->isActive()) timer_->start();
    });
  }
}

void TitleTableModel::Flush() {
  bool selection;
  size_t dirtyFirst, dirtyLast;
  {
    std::lock_guard lock(pendingMutex_);
    pendingArmed_ = false;
    selection = pendingSelection_;
    pendingSelection_ = false;
    dirtyFirst = dirtyFirst_;
    dirtyLast = dirtyLast_;
    dirtyFirst_ = SIZE_MAX;
    dirtyLast_ = 0;
  }
  // Version first: if rows are replaced between the two reads, the change notifies again and
  // the next flush resets once more.
  uint64_t version = list_.StructureVersion();
  int rows = ClampRows(list_.RowCount());
  if (version != shownVersion_ || rows < shownRows_) {
    beginResetModel();
    shownRows_ = rows;
    shownVersion_ = version;
    endResetModel();
    selection = true;
  } else if (rows > shownRows_) {
    beginInsertRows({}, shownRows_, rows - 1);
    shownRows_ = rows;
    endInsertRows();
  }
  if (dirtyFirst <= dirtyLast && shownRows_ > 0) {
    int top = ClampRows(std::min<size_t>(dirtyFirst, static_cast<size_t>(shownRows_ - 1)));
    int bottom = ClampRows(std::min<size_t>(dirtyLast, static_cast<size_t>(shownRows_ - 1)));
    emit dataChanged(index(top, 2), index(bottom, kColumns - 1), {Qt::DisplayRole});
  }
  if (selection) PushSelectionToView();
}

int TitleTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shownRows_;
}

int TitleTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : kColumns;
}

QVariant TitleTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const auto row = static_cast<size_t>(index.row());
  if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
    // One bit of the row, read under the list's lock: as cheap as the text itself.
    if (!list_.TitleLacksGbk(row)) return {};
    return QBrush(role == Qt::BackgroundRole ? kLacksGbkBackground : kLacksGbkText);
  }
  if (role == Qt::ToolTipRole) return ToolTip(row, index.column());
  if (role != Qt::DisplayRole) return {};
  return CellText(row, index.column());
}

QVariant TitleTableModel::CellText(size_t row, int column) const {
  QVariant out;
  // The list may already hold fewer rows than the view knows of until the next flush.
  list_.ForEachRow(row, row + 1,
                   [&](size_t, long number, std::string_view title, std::string_view type,
                       std::string_view status) {
                     if (column == 0) out = QString::number(number);
                     if (column == kTitleColumn) out = Shown(title);
                     if (column == 2) out = Shown(type);
                     if (column == kStatusColumn) out = Shown(status);
                   });
  return out;
}

QVariant TitleTableModel::ToolTip(size_t row, int column) const {
  // 标题 and 状态 share the width with the other columns and are often cut: hovering shows the
  // whole title or failure reason.
  QStringList lines;
  if (column == kTitleColumn || column == kStatusColumn) {
    QString text = CellText(row, column).toString();
    if (text.size() > kMaxToolTipChars) text = text.left(kMaxToolTipChars) + QChar(0x2026);
    if (!text.isEmpty()) lines << text.toHtmlEscaped();
  }
  if (list_.TitleLacksGbk(row)) lines << LacksGbkHint().toHtmlEscaped();
  if (lastPublication_) {
    std::string title;
    bool failed = false;
    list_.ForEachRow(row, row + 1,
                     [&](size_t, long, std::string_view t, std::string_view, std::string_view st) {
                       failed = st.starts_with(kFailedStatusPrefix);
                       if (failed) title = t;
                     });
    if (failed) {
      const QString last = lastPublication_(title);
      if (!last.isEmpty())
        lines << last.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    }
  }
  if (lines.isEmpty()) return {};
  // Always rich text, escaped: a title that looks like markup shows as written, on one line.
  return QStringLiteral("<p style='white-space:pre'>%1</p>")
      .arg(lines.join(QStringLiteral("<br>")));
}

QVariant TitleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  static const char* const kHeaders[kColumns] = {"序号", "标题", "发布类型", "状态"};
  return section >= 0 && section < kColumns ? QString::fromUtf8(kHeaders[section]) : QVariant();
}

void TitleTableModel::BindSelection(QItemSelectionModel* selection) {
  selection_ = selection;
  connect(selection, &QItemSelectionModel::selectionChanged, this,
          &TitleTableModel::OnViewSelectionChanged);
  PushSelectionToView();
}

void TitleTableModel::OnViewSelectionChanged(const QItemSelection& selected,
                                             const QItemSelection& deselected) {
  if (pushingToView_) return;
  applyingFromView_ = true;
  for (const QItemSelectionRange& r : deselected)
    if (r.top() >= 0) list_.SetRangeSelected(size_t(r.top()), size_t(r.bottom()), false);
  for (const QItemSelectionRange& r : selected)
    if (r.top() >= 0) list_.SetRangeSelected(size_t(r.top()), size_t(r.bottom()), true);
  applyingFromView_ = false;
}

void TitleTableModel::PushSelectionToView() {
  if (!selection_) return;
  QItemSelection wanted;
  for (auto [first, last] : list_.SelectedRanges()) {
    if (first >= static_cast<size_t>(shownRows_)) break;
    last = std::min<size_t>(last, static_cast<size_t>(shownRows_ - 1));
    wanted.select(index(int(first), 0), index(int(last), kColumns - 1));
  }
  pushingToView_ = true;
  selection_->select(wanted, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  pushingToView_ = false;
}

}  // namespace orvanta::ui
