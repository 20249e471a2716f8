// Percentage placement on the windows of both design policies, and its agreement with the layout
// files' "percent" positions.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "App/PositionUtils.h"
#include "engine/Engine.h"
#include "engine/LayoutReader.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using namespace engine;

// One row places a node at x and y percent of the window and names the whole point it must land
// on. The policy is read only when frameWidth is above 0, so it has no effect in the 0 x 0 rows.
struct PlacementCase {
    const char* name;
    float frameWidth, frameHeight;  // 0 x 0: the test's 480 x 320 window as it is
    ResolutionPolicy policy;
    float x, y;
    Point expected;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of PlacementCase. Failure messages then show the row's name instead of its raw bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }

// Windows: 1280 x 720 is wider than 3:2, so the design height is fixed (568.89 x 320); 1024 x 768
// is taller, so the design width is fixed (480 x 360).
const PlacementCase kPlacements[] = {
    {"CentreOfTheDesignWindow", 0, 0, ResolutionPolicy::ShowAll, 50, 50, Point(240, 160)},
    {"CornersOfTheDesignWindow", 0, 0, ResolutionPolicy::ShowAll, 100, 0, Point(480, 0)},
    {"ThirdCutToAWholePoint", 0, 0, ResolutionPolicy::ShowAll, 33.3f, 33.3f, Point(159, 106)},
    {"NegativePercentCutTowardZero", 0, 0, ResolutionPolicy::ShowAll, -10.5f, -0.1f, Point(-50, 0)},
    {"FixedHeightCentre", 1280, 720, ResolutionPolicy::FixedHeight, 50, 50, Point(284, 160)},
    {"FixedHeightFarEdgeIsCut", 1280, 720, ResolutionPolicy::FixedHeight, 100, 100, Point(568, 320)},
    {"FixedHeightTallPhone", 2960, 1440, ResolutionPolicy::FixedHeight, 75, 12.5f, Point(493, 40)},
    {"FixedWidthCentre", 1024, 768, ResolutionPolicy::FixedWidth, 50, 50, Point(240, 180)},
    {"FixedWidthThird", 1024, 768, ResolutionPolicy::FixedWidth, 33.3f, 66.6f, Point(159, 239)},
};

class PositionUtilsTest : public engine::testing::EngineTest, public ::testing::WithParamInterface<PlacementCase> {
protected:
    // The base set-up runs first, so the row's own view replaces whatever window that left in
    // place.
    void SetUp() override {
        EngineTest::SetUp();
        const PlacementCase& c = GetParam();
        if (c.frameWidth > 0) {
            GLView* view = GLView::create("test");
            view->setFrameSize(c.frameWidth, c.frameHeight);
            view->setDesignSize(480, 320, c.policy);
            Director::getInstance()->setOpenGLView(view);
        }
    }

    // Where the layout reader puts a root node given the same percentages of the window.
    Point placedByLayout(float x, float y) {
        std::ostringstream doc;
        // Nine significant digits bring any float back exactly, so the layout reader works from
        // the same percentages as the direct call.
        doc.precision(9);
        doc << R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node", "position": [)" << x << ", " << y
            << R"(], "positionUnit": "percent"}})";
        NodeLoaderLibrary* library = NodeLoaderLibrary::newDefaultLibrary();
        auto* reader = new LayoutReader(library);
        Node* root = reader->readFile(dir.write("placed.ccbi", doc.str()));
        reader->release();
        // NaN equals no number, itself included, so a failed load cannot be taken for a real
        // position such as (0, 0).
        return root ? root->getPosition() : Point(NAN, NAN);
    }

    testsupport::TempDir dir{"position"};
};

TEST_P(PositionUtilsTest, PlacesAtWholePointsOfTheWindow) {
    const PlacementCase& c = GetParam();
    Node* node = Node::create();
    PositionUtils::setNodeRelativeToScreenResolution(node, c.x, c.y, Director::getInstance()->getWinSize());
    // The product is cut toward zero, not rounded: 33.3% of 480 is 159.84 and gives 159, and
    // -10.5% of 480 is -50.4 and gives -50, where rounding down would give -51.
    EXPECT_EQ(c.expected, node->getPosition()) << node->getPosition().x << ", " << node->getPosition().y;
    EXPECT_EQ(placedByLayout(c.x, c.y), node->getPosition());
}

// GoogleTest builds test names from these strings, so each row's name must be unique and hold just
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, PositionUtilsTest, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<PlacementCase>& row) { return row.param.name; });

class PositionUtilsSizeTest : public engine::testing::EngineTest {};

// The size comes from the caller here, not from the window. Percentages outside 0 to 100 are not
// clamped: 150% of 320 is 480, and -150% of 480 is -720.
TEST_F(PositionUtilsSizeTest, PercentagesOfAnyGivenSize) {
    struct {
        Size size;
        float x, y;
        Point expected;
    } cases[] = {
        {Size(100, 100), 33.3f, 66.7f, Point(33, 66)},
        {Size(90.5f, 41), 50, 50, Point(45, 20)},
        {Size(0, 0), 50, 50, Point(0, 0)},
        {Size(320, 480), 150, -150, Point(480, -720)},
    };
    for (const auto& c : cases) {
        Node* node = Node::create();
        PositionUtils::setNodeRelativeToScreenResolution(node, c.x, c.y, c.size);
        EXPECT_EQ(c.expected, node->getPosition()) << c.size.width << " x " << c.size.height << " at " << c.x;
    }
    PositionUtils::setNodeRelativeToScreenResolution(nullptr, 50, 50, Size(480, 320));  // ignored
}

TEST_F(PositionUtilsSizeTest, ResolutionScaleIsTheLayoutReaders) {
    EXPECT_EQ(1.0f, PositionUtils::getResolutionScale());
    LayoutReader::setResolutionScale(2);
    EXPECT_EQ(2.0f, PositionUtils::getResolutionScale());
    // The scale is shared by all users of the reader, so it is put back to 1. The checks above use
    // EXPECT, which lets this line run even after a mismatch.
    LayoutReader::setResolutionScale(1);
}

}  // namespace
