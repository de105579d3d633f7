// The program's icon (window and notification area), drawn in code so it is crisp at any size.
#pragma once

#include <QIcon>

namespace orvanta::ui {

[[nodiscard]] QIcon AppIcon();

}  // namespace orvanta::ui
