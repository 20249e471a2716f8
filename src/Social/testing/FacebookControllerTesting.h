#pragma once

#include <memory>

class FacebookController;
class FacebookImplementation;

// What tests do to the Facebook controller that the game never does.
struct FacebookControllerTesting {
    // The controller with a bridge of the test's own (the previous controller goes).
    static FacebookController* create(std::unique_ptr<FacebookImplementation> bridge);
};
