// Creating a control under its documented name (`objectName`), which tests and tools find it by,
// and placing it where a fixed-layout window wants it. GUI thread only.
#pragma once

#include <QString>
#include <QWidget>

namespace orvanta::ui {

// new W(parent), named `name` (UTF-8).
template <class W>
W* Named(const char* name, QWidget* parent) {
  auto* w = new W(parent);
  w->setObjectName(QString::fromUtf8(name));
  return w;
}

// new W(text, parent), named `name`; for buttons, labels, group boxes, edit boxes, check boxes.
template <class W>
W* Named(const char* name, const char* text, QWidget* parent) {
  auto* w = new W(QString::fromUtf8(text), parent);
  w->setObjectName(QString::fromUtf8(name));
  return w;
}

// `w` at (x, y), width × height, in its parent; returns `w` so creation and placing read as one.
template <class W>
W* Placed(W* w, int x, int y, int width, int height) {
  w->setGeometry(x, y, width, height);
  return w;
}

}  // namespace orvanta::ui
