#include "Shop/AdManager.h"

AdManager* AdManager::getInstance() {
    static AdManager* instance = new AdManager();
    return instance;
}
