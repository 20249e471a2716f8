#include "engine/testing/EngineTesting.h"

#include <algorithm>
#include <cmath>

#include "engine/Director.h"

namespace engine {
namespace testing {

std::shared_ptr<ManualClock> manualClock() {
    auto manual = std::dynamic_pointer_cast<ManualClock>(Clock::get());
    if (manual) return manual;
    return ManualClock::install();
}

void step(double dt) {
    manualClock()->advance(dt);
    Director::getInstance()->mainLoop();
}

void runFrames(int n) {
    auto clock = manualClock();
    for (int i = 0; i < n; ++i) {
        clock->advance(kFrame);
        Director::getInstance()->mainLoop();
    }
}

void advance(double seconds) {
    auto clock = manualClock();
    const int64_t total = std::llround(seconds * 1e6);
    int64_t done = 0;
    for (int64_t k = 1; done < total; ++k) {
        int64_t next = std::min<int64_t>(total, std::llround(static_cast<double>(k) * 1e6 / 60));
        clock->advanceMicros(next - done);
        done = next;
        Director::getInstance()->mainLoop();
    }
}

}  // namespace testing
}  // namespace engine
