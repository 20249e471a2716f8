#include "engine/ClickSound.h"

namespace engine {

namespace {
std::function<void()>& player() {
    static std::function<void()> p;
    return p;
}
}  // namespace

void ClickSound::setPlayer(std::function<void()> p) { player() = std::move(p); }
bool ClickSound::hasPlayer() { return static_cast<bool>(player()); }

void ClickSound::play() {
    // A copy: the player may replace itself while it runs.
    std::function<void()> p = player();
    if (p) p();
}

}  // namespace engine
