#pragma once

// The engine's clock (engine::Clock, SystemClock, ManualClock, and the 64-bit WallTime it hands out): the one time source, which lives in
// the foundation library so the realtime SDK, the servers and the system read the same instance.
#include "foundation/Clock.h"

namespace engine {

using WallTime = foundation::WallTime;
using Clock = foundation::Clock;
using SystemClock = foundation::SystemClock;
using ManualClock = foundation::ManualClock;

}  // namespace engine
