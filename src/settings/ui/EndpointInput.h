// What a seller types into a settings field, turned into what the endpoints file can hold.
//
// The file and the program work with ASCII host names only; a seller may type a Chinese domain
// name, or full-width letters and the ideographic full stop "。" that a Chinese input method
// gives. Those are converted the way browsers do (IDNA, QUrl::toAce) into their "xn--" form;
// the rules of platform/HostName then judge the result. GUI thread or any thread (pure).
#pragma once

#include <QString>

namespace orvanta::ui {

struct EndpointInput {
  QString saved;   // the text to validate and save (trimmed; converted when needed)
  bool converted;  // `saved` differs from what was typed beyond the trimming
  QString error;   // non-empty when a Unicode name could not be converted
};

// A host field's text (`address` false) or an address field's text (`address` true).
[[nodiscard]] EndpointInput ReadEndpointInput(const QString& typed, bool address);

}  // namespace orvanta::ui
