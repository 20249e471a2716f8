#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Types.h"

namespace engine {

class Touch;

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// A touch as the platform reports it: frame pixels, y down.
struct TouchPoint {
    long id;
    float x;
    float y;
};

// The surface. Headless: it only knows its frame size (pixels) and the design policy that turns
// it into the window size (points) the director reports.
class GLView : public Object {
public:
    static GLView* create(const std::string& name);
    ~GLView() override;

    const std::string& getName() const { return name_; }

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }

    // FixedWidth keeps the design width and derives the height from the frame's aspect;
    // FixedHeight keeps the height. The other policies use the design size as it is.
    void setDesignSize(float width, float height, ResolutionPolicy policy);
    Size getDesignSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // The window in points: the design size after the policy, or the frame without a design.
    Size getWinSize() const;

    float getScaleX() const;
    float getScaleY() const;
    Size getVisibleSize() const { return getWinSize(); }
    Point getVisibleOrigin() const { return Point::ZERO; }

    // Frame pixels (y down) to window points (y up) and back.
    Point frameToWindow(float x, float y) const;
    Point windowToFrame(const Point& p) const;

    // Hands platform touches (frame pixels, y down) to the director's touch dispatcher. A touch keeps
    // its object from Began to Ended/Cancelled; a Moved/Ended/Cancelled for an id that has not
    // begun is ignored, and a Began for an id already down restarts it.
    void injectTouches(TouchPhase phase, const std::vector<TouchPoint>& points);
    // Hands the back key to the director's back-key dispatcher.
    void injectBackKey();
    // Touches currently down.
    size_t activeTouchCount() const { return touches_.size(); }

private:
    GLView() = default;
    std::string name_;
    Size frameSize_;
    Size designSize_;
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    std::map<long, RefPtr<Touch>> touches_;  // while down
};

}  // namespace engine
