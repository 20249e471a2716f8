#pragma once

#include <functional>

namespace engine {

// The click played when a touch lands on a menu item or a control button whose sound is on. The
// engine cannot play the game's sound itself: the game installs a player; without one menus and
// buttons stay silent.
class ClickSound {
public:
    static void setPlayer(std::function<void()> player);
    static bool hasPlayer();
    static void play();
};

}  // namespace engine
