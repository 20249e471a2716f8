#pragma once

#include <string>

#include "engine/RefPtr.h"
#include "engine/SpriteFrame.h"

namespace uitest {

// Takes one frame of a loaded sheet out of the sprite-frame cache for the scope, while the sheet
// stays loaded (so loading the sheet again does not bring the frame back), and puts it back.
class HiddenFrame {
public:
    explicit HiddenFrame(const std::string& name) : name_(name) {
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        frame_ = frames->spriteFrameByName(name);
        // Filed again outside its sheet first, so removing it does not unload the sheet.
        frames->addSpriteFrame(frame_, name);
        frames->removeSpriteFrameByName(name);
    }
    ~HiddenFrame() { restore(); }
    void restore() {
        if (frame_) engine::SpriteFrameCache::getInstance()->addSpriteFrame(frame_, name_);
        frame_.reset();
    }
    bool valid() const { return frame_ != nullptr; }
    HiddenFrame(const HiddenFrame&) = delete;
    HiddenFrame& operator=(const HiddenFrame&) = delete;

private:
    std::string name_;
    engine::RefPtr<engine::SpriteFrame> frame_;
};

}  // namespace uitest
