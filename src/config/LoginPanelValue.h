// The value of the login panel ("登录面板参数"): an XML text the program keeps as it was stored, apart from the
// remembered account it sets and the password it always empties.
//
// Thread-safety: pure functions.
#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The stored login panel with the remembered account set. The password attribute is always
// written empty: the password lives in the keyring, never in the database. The stored value
// is written back unchanged otherwise; empty when it is empty or does not parse.
[[nodiscard]] std::string WriteLoginPanelValue(std::string_view stored,
                                               std::string_view accountCredentials);

// The remembered account ("username" value) of a login panel, read leniently. `readable` is
// false when a non-empty text does not parse.
[[nodiscard]] std::string ReadLoginAccount(std::string_view text, bool* readable = nullptr);

}  // namespace orvanta
