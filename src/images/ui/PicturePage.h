// The picture page shown in `互联网浏览器1` (system/temp/Pic_List.html beside the program): a view
// of one group's pictures (the shown group) that is rebuilt from the ImageLibrary's records.
//
// Showing a group is browsing it: it does not make it the library's current group, the one whose
// pictures offers take. That stays the group the seller ticked in the tree, so looking through the
// other groups before a run never changes what the run publishes. Until another group is shown,
// the page shows the current one.
//
// Everything reaches the page as data: ids, addresses and group names are JSON strings inside
// the script, so a quote, a backslash, a line break or "</script>" in them shows as written and
// runs nothing. A refresh is one script call for the whole group, however many pictures it has.
//
// Clicks inside the page come back through the browser's automation script (no web-security
// switch is turned off): "del_" + id deletes the picture, "check_" + id toggles its tick (the
// page answers the new state, which the record then takes), "imgck_" + id emits
// `addressInspected` with the picture's address. Other ids are ignored.
//
// When the page is not loaded the calls do nothing; the records still change. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "images/ImageLibrary.h"

namespace orvanta::ui {

class Browser;

class PicturePage : public QObject {
  Q_OBJECT
 public:
  PicturePage(Browser& browser, ImageLibrary& library, QObject* parent = nullptr);

  // Loads the page file; its document-complete refreshes the current group.
  void Load(const QString& filePath);
  [[nodiscard]] Browser* View() const { return browser_; }

  // Shows the group's pictures (it becomes the shown group); 0 (or no group) does nothing.
  // `done` runs once the page has taken the batch (also when it is not loaded).
  void Refresh(int group, std::function<void()> done = {});
  // The group on the page: the last one shown while it exists, else the current group.
  [[nodiscard]] int ShownGroup() const;
  // Empties the page and forgets the shown group (a load left no group to show).
  void ShowNothing();
  // Adds tiles for these pictures of the group shown, in one call.
  void AddTiles(const std::vector<ImageRecord>& pictures, const QString& groupName);
  void RemoveTiles(const std::vector<int>& ids);
  // Shows a renamed group's name (when it is the group shown).
  void ShowGroupName(const QString& name);

  // A page element was clicked (what the page reports; also callable directly).
  void OnElementClicked(const QString& elementId);

  // Runs `expression` in the page and hands back its value (tests and the benchmark read the
  // page this way).
  void Evaluate(const QString& expression, std::function<void(const QVariant&)> done);

 signals:
  void addressInspected(const QString& address);
  // A tick changed through the page (record id, new state).
  void tickChanged(int id, bool ticked);

 private:
  void Run(const QString& code, std::function<void(const QVariant&)> done = {});

  QPointer<Browser> browser_;
  ImageLibrary& library_;
  QString pagePath_;
  int shownGroup_ = 0;
};

// The script of one refresh: clears the page, names the group, adds every tile (exposed for the
// tests of its escaping).
[[nodiscard]] QString RefreshScript(const std::vector<ImageRecord>& pictures,
                                    const QString& groupName);

}  // namespace orvanta::ui
