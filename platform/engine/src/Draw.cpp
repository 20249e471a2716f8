/*
 * Turns blend, scissor and solid-rectangle calls into DrawEntry values and stores them in call
 * order. An entry goes to the current render target if that is a DrawRecorder, and otherwise to
 * one process-wide log, which takeFrameDrawLog hands over and empties. The log has no lock, so
 * recording and taking belong on one thread.
 */
#include "engine/Draw.h"

#include <deque>

#include "engine/Director.h"
#include "engine/Node.h"

namespace engine {

namespace {

constexpr size_t kFrameLogLimit = 4096;

std::deque<DrawEntry>& frameLog() {
    static std::deque<DrawEntry> entries;
    return entries;
}

void record(const DrawEntry& entry) {
    // The cast gives null both for no target and for a target of another type; either way the
    // entry goes to the log.
    if (auto* recorder = dynamic_cast<DrawRecorder*>(Director::getInstance()->getCurrentRenderTarget())) {
        recorder->recordDrawEntry(entry);
        return;
    }
    auto& log = frameLog();
    log.push_back(entry);
    // Keeps a log that nobody takes bounded: entry 4097 pushes out the first.
    if (log.size() > kFrameLogLimit) log.pop_front();
}

}  // namespace

namespace gl {

void blendFunc(GLenum src, GLenum dst) {
    DrawEntry e;
    e.kind = DrawEntry::Kind::BlendFunc;
    e.blend = BlendFunc{src, dst};
    record(e);
}

void blendEquation(GLenum mode) {
    DrawEntry e;
    e.kind = DrawEntry::Kind::BlendEquation;
    e.blendEquation = mode;
    record(e);
}

void enableScissor(float x, float y, float width, float height) {
    DrawEntry e;
    e.kind = DrawEntry::Kind::EnableScissor;
    e.rect = Rect(x, y, width, height);
    record(e);
}

void disableScissor() {
    DrawEntry e;
    e.kind = DrawEntry::Kind::DisableScissor;
    record(e);
}

std::vector<DrawEntry> takeFrameDrawLog() {
    auto& log = frameLog();
    std::vector<DrawEntry> out(log.begin(), log.end());
    log.clear();
    return out;
}

}  // namespace gl

namespace draw {

void solidRect(const Point& origin, const Point& destination, const Color4F& color) {
    DrawEntry e;
    e.kind = DrawEntry::Kind::SolidRect;
    e.origin = origin;
    e.destination = destination;
    e.fill = color;
    record(e);
}

}  // namespace draw

}  // namespace engine
