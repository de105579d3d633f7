// The embedded browser's host mapping for the demo marketplace: a Chromium
// "--host-resolver-rules" value that sends every outside host of the endpoints to the
// connect-to override ("MAP login.1688.com 127.0.0.1:PORT, ..."). Page addresses keep the real
// host names, so origins and cookie domains behave as on the real sites.
// Pure function, thread-safe.
#pragma once

#include <string>

#include "platform/Endpoints.h"

namespace orvanta {

// Empty when the endpoints have no connect-to override.
[[nodiscard]] std::string HostResolverRules(const Endpoints& endpoints);

}  // namespace orvanta
