#pragma once

#include <functional>

namespace engine {
class HttpRequest;
}  // namespace engine

namespace webframe {

// Tests of the controllers' requests: while a hook is set, sendRequest hands each request to it
// in place of the HTTP client (the hook retains what it keeps). An empty hook ends it.
using SendHook = std::function<void(engine::HttpRequest*)>;
void setSendHookForTesting(SendHook hook);

}  // namespace webframe
