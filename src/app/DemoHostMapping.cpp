#include "app/DemoHostMapping.h"

#include <QByteArray>
#include <QtGlobal>

#include "demo_market/DemoMarket.h"

namespace orvanta::ui {

void MapBrowserHostsToDemoMarket(const demo::DemoMarket& market) {
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  if (!flags.isEmpty()) flags += ' ';
  flags += "--host-resolver-rules=\"" + QByteArray::fromStdString(demo::HostResolverRules(market)) +
           "\"";
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

}  // namespace orvanta::ui
