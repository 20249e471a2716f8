#pragma once

#include <memory>

class AppStoreInterface;
class PurchaseManager;

// What tests do to the purchase manager that the game never does.
struct PurchaseManagerTesting {
    // A store of the test's own in place of the platform's (null: no change).
    static void setStore(PurchaseManager* manager, std::unique_ptr<AppStoreInterface> store);
};
