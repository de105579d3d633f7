// Creating a control under its documented name (`objectName`), which tests and tools find it by.
// GUI thread only.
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

}  // namespace orvanta::ui
