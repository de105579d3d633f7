// `SetOfferEditorHtml` (text, useAsGiven): writes a description into the rich-text editor of the
// offer form shown in `互联网浏览器2`. Unless `useAsGiven`, the text is replaced by the
// description the content library chooses for an offer ("html"); either way its placeholders are
// expanded before it goes in. The text travels as data (see ui::SetOfferEditorHtml). GUI thread.
#pragma once

#include <string>

#include "market/ui/BrowserOps.h"

namespace orvanta {
class ContentState;
}

namespace orvanta::ui {

void SetOfferEditorHtml(Browser& browser, ContentState& content, const std::string& text,
                        bool useAsGiven, BoolDone done = {});

}  // namespace orvanta::ui
