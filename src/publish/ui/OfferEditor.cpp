/*
 * Picks the offer text, expands its placeholders while it is still a std::string, then passes it
 * with the callback to the QString overload.
 */
#include "publish/ui/OfferEditor.h"

#include "content/ContentState.h"

namespace orvanta::ui {

void SetOfferEditorHtml(Browser& browser, ContentState& content, const std::string& text,
                        bool useAsGiven, BoolDone done) {
  const std::string chosen = useAsGiven ? text : content.ChooseDescription("html");
  SetOfferEditorHtml(browser, QString::fromStdString(content.ExpandPlaceholders(chosen)),
                     std::move(done));
}

}  // namespace orvanta::ui
