// The page "信息管理" of `选择夹2`: the collected-offer list `供求信息内容_超级列表框` and the
// buttons that collect offers from the marketplace, tick rows, delete and refresh ticked offers on
// the portal, announce them to the search engine and export the list as CSV. Without the portal's
// settings delete, refresh and ping are refused before they touch a row, and the seller is offered
// the window "设置" (tools/ui/PortalSettingsPrompt.h).
//
// Collection, delete, refresh and ping run on worker threads (tools/OfferActions) that write the
// core OfferList; the view follows it through OfferTableModel. Portal requests carry the embedded
// browser's cookies for the portal host, read when the button is clicked. Deleting asks first,
// naming the number of ticked offers. Closing the page cancels the workers' requests and pauses.
//
// Thread-safety: a widget, GUI thread only; its workers reach it only through PostToUi and are
// joined when it is destroyed.
#pragma once

#include <QWidget>
#include <atomic>
#include <memory>

#include "shell/WorkerThreads.h"
#include "platform/Clock.h"
#include "platform/HttpClient.h"
#include "tools/OfferActions.h"
#include "tools/OfferList.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

namespace orvanta {
class MarketSession;
}

namespace orvanta::ui {

class MarketUi;
class Shell;
class OfferTableModel;

class OfferManagePanel : public QWidget {
  Q_OBJECT
 public:
  // `market`: the embedded browser and login window the collection and portal login use.
  OfferManagePanel(Shell& shell, MarketSession& session, MarketUi& market,
                   QWidget* parent = nullptr);
  ~OfferManagePanel() override;

  void StartCollection();
  void StopCollection();
  void SelectAllOffers();
  void InvertOfferSelection();
  void ClearOfferList();
  void DeleteTickedOffers();
  void RefreshTickedOffers();
  void PingTickedOffers();
  void ExportOffers();

  [[nodiscard]] OfferList& List() { return list_; }
  [[nodiscard]] OfferTableModel* Model() const { return model_; }
  // The collection's inputs, which the configuration keeps as extras.
  [[nodiscard]] QComboBox& OfferType() const { return *type_; }
  [[nodiscard]] QComboBox& OfferKind() const { return *kind_; }
  [[nodiscard]] QLineEdit& FirstPage() const { return *startPage_; }
  [[nodiscard]] QLineEdit& LastPage() const { return *endPage_; }
  // The clock the workers pause with (tests pass a fake one). GUI thread, before any work runs.
  void SetClock(Clock& clock) { clock_ = &clock; }

 signals:
  // The seller asked for the window "设置" (a portal setting is missing).
  void settingsWanted();

 private:
  ToolsContext Context();
  // True when `tool` lacks a portal setting: the seller was told and offered the settings window,
  // and the tool must not run.
  bool RefuseWithoutSettings(PortalTool tool);
  void SetCollecting(bool collecting);
  // The cookie text the embedded browsers hold for the portal; when there is none (and a portal
  // is configured) offers to open the portal's member page for a login in the tools' browser
  // window, never in the offer form's browser.
  std::string PortalCookies();

  Shell& shell_;
  MarketSession& session_;
  MarketUi& market_;
  OfferList list_;
  HttpClient client_;
  Clock* clock_;
  OfferTableModel* model_ = nullptr;
  QTableView* view_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* startPage_ = nullptr;
  QLineEdit* endPage_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* export_ = nullptr;
  QPushButton* selectAll_ = nullptr;
  QPushButton* invert_ = nullptr;
  QPushButton* delete_ = nullptr;
  QPushButton* ping_ = nullptr;
  QPushButton* refresh_ = nullptr;
  QPushButton* clear_ = nullptr;
  // `CollectStopRequested` of the current run; each run has its own, so a stopped run that is
  // still finishing its page can never be revived by the next start.
  std::shared_ptr<std::atomic<bool>> collectStop_;
  int collectRun_ = 0;
  WorkerThreads workers_;  // last: joined before the members above go away
};

}  // namespace orvanta::ui
