// Page 5 "参数设置": on the left a scrolling panel with the product-form controls, on the right
// `互联网浏览器2`. The controls have no behaviour of their own; the configuration gets them from
// the page's builder and matches them to its stored values by name, so their places here are
// free, and they are laid out to be read, not to copy a grid.
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>
#include <string>
#include <type_traits>
#include <vector>

#include "shell/NamedWidgets.h"
#include "market/ui/Browser.h"
#include "market/ui/MarketUi.h"

namespace orvanta::ui {
namespace {

// The panel is narrow beside the browser; its width leaves the browser room for the offer form.
constexpr int kPanelWidth = 300;

// A combo box, list or grid under the pointer would otherwise take the wheel (a combo box even
// changes its selection) and the panel would stop scrolling halfway. Until the seller clicks into
// such a control, its wheel events go on to the panel.
class WheelPassesUnlessFocused : public QObject {
 public:
  WheelPassesUnlessFocused(QWidget* control, QObject* parent)
      : QObject(parent), control_(control) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Wheel && !control_->hasFocus()) {
      event->ignore();  // ignored: the application hands it to the parent widgets
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QWidget* control_;
};

void PassWheelUnlessFocused(QWidget* control) {
  // Without wheel focus a wheel turn does not focus the control behind the seller's back.
  control->setFocusPolicy(Qt::StrongFocus);
  auto* guard = new WheelPassesUnlessFocused(control, control);
  control->installEventFilter(guard);
  // Scroll areas receive the wheel on their viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
    area->viewport()->installEventFilter(guard);
}

// The input controls of the page, in the order they are made (the window's design order).
using Inputs = std::vector<QWidget*>;

template <class W>
W* Control(const char* name, QWidget* parent, Inputs& inputs) {
  W* w = Named<W>(name, parent);
  inputs.push_back(w);
  PassWheelUnlessFocused(w);
  if constexpr (std::is_same_v<W, QComboBox>) {
    // Items loaded from a configuration may be long: the combo box keeps the panel's width and
    // its drop-down shows them whole.
    w->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    w->setMinimumContentsLength(6);
  }
  return w;
}

QFormLayout* FormOf(QGroupBox* box) {
  auto* form = new QFormLayout(box);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->setRowWrapPolicy(QFormLayout::DontWrapRows);
  form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return form;
}

QLabel* Caption(const char* text) {
  return new QLabel(QString::fromUtf8(text));
}

// The five news fields come twice in the product form (two named sets of controls).
QGroupBox* NewsBox(const char* boxName, const char* title, const char* suffix, QWidget* parent,
                   Inputs& inputs) {
  auto* box = Named<QGroupBox>(boxName, title, parent);
  QFormLayout* form = FormOf(box);
  auto add = [&](const char* caption, auto* control) { form->addRow(Caption(caption), control); };
  auto name = [suffix](const char* stem) { return std::string(stem) + suffix; };
  add("新闻标签：", Control<QComboBox>(name("新闻标签_组合框").c_str(), box, inputs));
  add("添加人：", Control<QLineEdit>(name("添加人_编辑框").c_str(), box, inputs));
  add("新闻来源：", Control<QLineEdit>(name("新闻来源_编辑框").c_str(), box, inputs));
  add("新闻频道：", Control<QComboBox>(name("新闻频道_组合框").c_str(), box, inputs));
  add("新闻类型：", Control<QComboBox>(name("新闻类型_组合框").c_str(), box, inputs));
  return box;
}

QGroupBox* ListsBox(QWidget* parent, Inputs& inputs) {
  auto* box = Named<QGroupBox>("分组框8", "类目与说明", parent);
  auto* column = new QVBoxLayout(box);
  // Two by two: four lists side by side would not fit the panel's width.
  auto* grid = new QGridLayout;
  int i = 0;
  for (const char* name : {"列表框1", "列表框2", "列表框3", "列表框4"}) {
    auto* list = Control<QListWidget>(name, box, inputs);
    list->setMinimumWidth(60);
    list->setFixedHeight(72);
    grid->addWidget(list, i / 2, i % 2);
    ++i;
  }
  column->addLayout(grid);
  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  form->addRow(Caption("说明："), Control<QLineEdit>("编辑框2", box, inputs));
  column->addLayout(form);
  return box;
}

QGroupBox* CompanyBox(QWidget* parent, Inputs& inputs) {
  auto* box = Named<QGroupBox>("分组框4", "企业分类", parent);
  FormOf(box)->addRow(Caption("企业大分类："),
                      Control<QComboBox>("企业大分类_组合框", box, inputs));
  return box;
}

// The product-form controls of the canvas, in the design's order.
QWidget* BuildProductControls(Inputs& inputs) {
  auto* panel = new QWidget;
  panel->setObjectName(QStringLiteral("参数设置_面板"));
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(4, 0, 4, 4);
  column->addWidget(NewsBox("分组框6", "新闻参数（第一套）", "1", panel, inputs));
  column->addWidget(ListsBox(panel, inputs));

  column->addWidget(Caption("附加数据："));
  auto* table = Control<QTableWidget>("高级表格1", panel, inputs);
  table->setFixedHeight(96);
  table->horizontalHeader()->setStretchLastSection(true);
  column->addWidget(table);

  column->addWidget(CompanyBox(panel, inputs));
  column->addWidget(NewsBox("分组框5", "新闻参数（第二套）", "", panel, inputs));
  column->addStretch(1);
  return panel;
}

}  // namespace

std::vector<QWidget*> BuildParameterPage(MarketUi& market, QWidget& page) {
  auto* outer = new QHBoxLayout(&page);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* canvas = new QWidget(&page);
  canvas->setObjectName(QStringLiteral("画板1"));
  outer->addWidget(canvas);
  auto* row = new QHBoxLayout(canvas);
  row->setContentsMargins(4, 4, 4, 4);

  auto* scroll = new QScrollArea(canvas);
  scroll->setObjectName(QStringLiteral("参数设置_滚动区"));
  // Resizable: the panel takes the area's width and at least its own minimum height, so the
  // vertical range reaches the last group box and nothing is cut at the right.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFixedWidth(kPanelWidth);
  Inputs inputs;
  scroll->setWidget(BuildProductControls(inputs));
  row->addWidget(scroll);

  Browser* browser = market.OfferBrowser();
  browser->setParent(canvas);
  row->addWidget(browser, 1);
  return inputs;
}

}  // namespace orvanta::ui
