#pragma once

#include "engine/ScrollView.h"

namespace engine {
class Array;
class Layer;
}  // namespace engine

// A full-screen scroll view that pages horizontally or vertically: on release a drag along the
// direction longer than the threshold slides to the next (left or upward) or previous page, a
// shorter one back to the page it was on; the slide (0.2 s fast, else 0.3 s, action tag 100 on
// the container) ends with stoppedAtItem. A release without a move does not snap. Vertically page
// 0 is the top of the stack and page p shows at container y = H - pageSize x (pages - p).
// getMoveDelta() is the drag along the direction (horizontal: x now - x at the start; vertical:
// y at the start - y now), 0 at touch began and kept after the release. Bounce only with more
// than one page. A start page outside the pages is brought into range.
class SnapScrollView : public engine::ScrollView {
public:
    static constexpr int kSnapActionTag = 100;
    static constexpr float kSnapDuration = 0.3f;
    static constexpr float kFastSnapDuration = 0.2f;

    static SnapScrollView* create(engine::Node* container, float pageSize, int numPages, int startPage,
                                  engine::ScrollDirection direction, float moveThreshold, bool fastSnap);
    using engine::ScrollView::initWithViewSize;
    // False without a container, for a direction other than horizontal or vertical, or when the
    // scroll view cannot be made.
    virtual bool initWithContainer(engine::Node* container, float pageSize, int numPages, int startPage,
                                   engine::ScrollDirection direction, float moveThreshold, bool fastSnap);

    // Hooks, empty here.
    virtual void beginToScroll() {}
    virtual void stoppedAtItem() {}
    virtual void beginAtItem() {}

    void startAtPageNum(int n);
    void moveToCurrentPage();
    engine::Point getPositionOfCurrentPage() const;
    float getMoveDelta() const { return moveDelta_; }
    int getCurrentPageIndex() const { return currentPage_; }
    int getNumPages() const { return numPages_; }
    float getPageSize() const { return pageSize_; }

    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    int clampPage(int n) const;

    int numPages_ = 0;
    int currentPage_ = 0;
    float moveDelta_ = 0;
    engine::Point touchBeganPoint_;
    engine::Point touchMovedPoint_;
    float pageSize_ = 0;
    float moveThreshold_ = 0;
    bool fastSnap_ = false;
    bool firstMove_ = false;

private:
    void snapFinished();
};

// A snap scroll view whose container it builds from page layers: page i (tag 200 + i, z-order 1)
// at (i x pageSize, 0) horizontally, at (0, (count - 1 - i) x pageSize) vertically. The hooks come
// with the page layer and its index (a subclass overriding them brings the base's hooks in with
// using-declarations, since both forms share their names).
class SnapScrollView_Pages : public SnapScrollView {
public:
    static constexpr int kPageTagBase = 200;

    // Null for a null or empty array.
    static SnapScrollView_Pages* create(engine::Array* pages, float pageSize, int startPage,
                                        engine::ScrollDirection direction, float moveThreshold, bool fastSnap);
    virtual bool initWithPages(engine::Array* pages, float pageSize, int startPage, engine::ScrollDirection direction,
                               float moveThreshold, bool fastSnap);

    virtual void beginToScroll(engine::Layer* page, int index) {
        (void)page;
        (void)index;
    }
    virtual void stoppedAtItem(engine::Layer* page, int index) {
        (void)page;
        (void)index;
    }
    virtual void beginAtItem(engine::Layer* page, int index) {
        (void)page;
        (void)index;
    }
    void beginToScroll() override;
    void stoppedAtItem() override;
    void beginAtItem() override;

    engine::Node* constructContainer(engine::Array* pages, float pageSize, engine::ScrollDirection direction);
    // The page layers in index order (new array).
    engine::Array* getAllPages() const;
    engine::Layer* getPage(int i) const;
    // Every page layer but the current one, in index order (new array).
    engine::Array* getNotInViewPages() const;
    engine::Layer* getCurrentPage() const;
    int getNumPageLayers() const { return numPageLayers_; }

private:
    int numPageLayers_ = 0;
};
