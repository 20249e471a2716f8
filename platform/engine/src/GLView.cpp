#include "engine/GLView.h"

namespace engine {

GLView* GLView::create(const std::string& name) {
    GLView* view = new GLView();
    view->name_ = name;
    return createAutoreleased(view, true);
}

GLView::~GLView() = default;

void GLView::setFrameSize(float width, float height) { frameSize_ = Size(width, height); }

void GLView::setDesignSize(float width, float height, ResolutionPolicy policy) {
    if (!(width > 0) || !(height > 0)) return;
    designSize_ = Size(width, height);
    policy_ = policy;
    hasDesign_ = true;
}

Size GLView::getWinSize() const {
    if (!hasDesign_) return frameSize_;
    const float fw = frameSize_.width, fh = frameSize_.height;
    switch (policy_) {
        case ResolutionPolicy::FixedWidth:
            if (fw > 0) return Size(designSize_.width, fh * designSize_.width / fw);
            break;
        case ResolutionPolicy::FixedHeight:
            if (fh > 0) return Size(fw * designSize_.height / fh, designSize_.height);
            break;
        default: break;
    }
    return designSize_;
}

float GLView::getScaleX() const {
    Size win = getWinSize();
    return win.width > 0 ? frameSize_.width / win.width : 1;
}

float GLView::getScaleY() const {
    Size win = getWinSize();
    return win.height > 0 ? frameSize_.height / win.height : 1;
}

Point GLView::frameToWindow(float x, float y) const {
    Size win = getWinSize();
    return Point(x / getScaleX(), win.height - y / getScaleY());
}

Point GLView::windowToFrame(const Point& p) const {
    Size win = getWinSize();
    return Point(p.x * getScaleX(), (win.height - p.y) * getScaleY());
}

}  // namespace engine
