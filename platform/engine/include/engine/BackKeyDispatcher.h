#pragma once

#include <memory>
#include <vector>

namespace engine {

class BackKeyHandler {
public:
    virtual ~BackKeyHandler() = default;
    virtual void keyBackClicked() = 0;
};

// The platform's back key reaches every registered handler in registration order. A handler added
// during a dispatch waits for the next key; one removed during it is not called later in it.
class BackKeyDispatcher {
public:
    void addHandler(BackKeyHandler* handler);
    void removeHandler(BackKeyHandler* handler);
    bool hasHandler(BackKeyHandler* handler) const;
    void dispatchBackKey();

private:
    struct Entry {
        BackKeyHandler* handler;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Entry>> handlers_;
    int dispatching_ = 0;
};

}  // namespace engine
