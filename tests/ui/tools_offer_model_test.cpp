// The offer list view's model follows the core list through removals, appends and clears made
// between two flushes (as concurrent workers make them), announcing removals row by row so the
// view keeps its place, and ticking through the check box column.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "tools/OfferList.h"
#include "tools/ui/OfferTableModel.h"

using namespace orvanta;
using namespace orvanta::ui;

// Runs an OfferList and an OfferTableModel side by side without a view. Append fills the list with
// offers built from short ids, and Shown and Listed then read the ids back from the model and from
// the list, so one comparison covers both content and order. Changes made straight on the list are
// compared only after Flush, whereas a tick set through the model is looked up in the list at
// once.
class OfferModelTest : public QObject {
  Q_OBJECT

  static void Append(OfferList& list, std::initializer_list<const char*> ids) {
    std::vector<ParsedOffer> offers;
    for (const char* id : ids) {
      offers.push_back({id, std::string("t") + id, "d", std::string("http://p/?offerId=") + id});
    }
    (void)list.AppendNew(offers);
  }
  static QStringList Shown(const OfferTableModel& model) {
    QStringList ids;
    for (int r = 0; r < model.rowCount(); ++r) ids << model.index(r, 1).data().toString();
    return ids;
  }
  static QStringList Listed(const OfferList& list) {
    QStringList ids;
    for (const OfferRow& row : list.Rows()) ids << QString::fromStdString(row.id);
    return ids;
  }

 private slots:
  void followsChangesBetweenFlushes() {
    struct Step {
      const char* name;
      std::function<void(OfferList&)> change;
      bool reset;  // the flush may reset the model (only a clear does)
    };
    // Positions mean the rows as they stood before the step: the keys are copied once, so earlier
    // removals do not shift later ones. With ids 1 to 6, {1, 2, 5} removes 2, 3 and 6 and leaves
    // 1, 4, 5.
    auto removeAt = [](std::vector<size_t> rows) {
      return [rows](OfferList& list) {
        std::vector<std::uint64_t> keys = list.Keys();
        for (size_t r : rows) list.Remove(keys[r]);
      };
    };
    const Step steps[] = {
        {"append a page",
         [](OfferList& l) {
           Append(l, {"1", "2", "3", "4", "5", "6"});
         },
         false},
        {"remove two adjacent and the last", removeAt({1, 2, 5}), false},
        {"remove the first and append",
         [&](OfferList& l) {
           removeAt({0})(l);
           Append(l, {"7", "8"});
         },
         false},
        {"remove everything one by one, append again",
         [&](OfferList& l) {
           removeAt({0, 1, 2, 3})(l);
           Append(l, {"9"});
         },
         false},
        {"clear and append",
         [](OfferList& l) {
           l.Clear();
           Append(l, {"1", "2"});
         },
         true},
    };
    OfferList list;
    OfferTableModel model(list);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    for (const Step& step : steps) {
      step.change(list);
      model.Flush();
      QCOMPARE(Shown(model), Listed(list));
      // The spy is never emptied, so its count covers all steps so far. The resetting step
      // therefore has to stay last.
      if (!step.reset) QCOMPARE(resets.count(), 0);
    }
    QCOMPARE(model.index(0, 4).data().toString(), QStringLiteral("http://p/?offerId=1"));
    // Long cells read whole in their tool tip.
    QCOMPARE(model.index(0, 4).data(Qt::ToolTipRole).toString(),
             QStringLiteral("http://p/?offerId=1"));
    QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), QStringLiteral("t1"));
    QVERIFY(!model.index(0, 1).data(Qt::ToolTipRole).isValid());
  }

  void checkBoxColumnTicksTheRow() {
    OfferList list;
    Append(list, {"1", "2"});
    // The rows are already in the list and no flush follows, so the model must pick them up when
    // constructed.
    OfferTableModel model(list);
    QVERIFY(model.flags(model.index(1, 0)) & Qt::ItemIsUserCheckable);
    QVERIFY(!(model.flags(model.index(1, 1)) & Qt::ItemIsUserCheckable));
    QVERIFY(model.setData(model.index(1, 0), Qt::Checked, Qt::CheckStateRole));
    QVERIFY(list.RowAt(1)->ticked);
    // Only row 1 was ticked, so inverting leaves row 0 ticked and row 1 clear.
    list.InvertTicks();
    model.Flush();
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QCOMPARE(model.index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    QVERIFY(!model.index(0, 0).data(Qt::DisplayRole).isValid());
  }
};

QTEST_MAIN(OfferModelTest)
#include "tools_offer_model_test.moc"
