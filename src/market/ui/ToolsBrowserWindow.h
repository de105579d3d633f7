// `ToolsBrowserWindow` ("门户网站"): a window of its own with the browser `互联网浏览器3`, in which
// the offer tools open the portal's pages (its member centre for the portal login). The offer
// form lives in `互联网浏览器2`, and a seller's filled-in form must never be replaced by a page
// the tools need; this browser shares the profile, so a login made here gives the tools the
// portal's cookies.
//
// A window of the main window's (it closes with it and never keeps the program running), deleted
// by MarketUi before the profile. GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

namespace orvanta::ui {

class Browser;
class BrowserProfile;

class ToolsBrowserWindow : public QWidget {
  Q_OBJECT
 public:
  ToolsBrowserWindow(BrowserProfile& profile, QWidget* mainWindow);
  ~ToolsBrowserWindow() override;

  // Loads `address` and brings the window to the front.
  void Open(const QString& address);
  [[nodiscard]] Browser& View() const { return *browser_; }

 private:
  Browser* browser_ = nullptr;
};

}  // namespace orvanta::ui
