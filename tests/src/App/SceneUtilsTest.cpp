// Loading layout documents with the game's library and finding the running scene's layer: the
// layer only when it is the scene's first child, two loads of one file as two trees, null for a
// missing or broken file, and an unknown class left out with its subtree.
#include <gtest/gtest.h>

#include <string>

#include "App/SceneUtils.h"
#include "Lobby/SettingsPopUpContent.h"
#include "engine/Engine.h"
#include "engine/Label.h"
#include "engine/standin/Log.h"
#include "engine/testing/EngineTest.h"
#include "testsupport/TempDir.h"

namespace {

using engine::Director;
using engine::Layer;
using engine::Node;
using engine::Scene;
using engine::testing::runFrames;

// The tests find their way by these tags: 1 is the label, 2 a plain node, and 3 the sprite inside
// it. The root is one of the game's own classes, so it loads only if the library in use knows that
// class.
const char* const kPopUpDocument = R"({"format": "bingo-layout", "version": 1,
 "root": {"class": "SettingsPopUpContent", "size": [300, 200],
  "children": [
   {"class": "Label", "tag": 1, "text": "Settings", "fontSize": 20},
   {"class": "Node", "tag": 2, "children": [{"class": "Sprite", "tag": 3}]}]}})";

class SceneUtilsTest : public engine::testing::RunningSceneTest {
protected:
    // Replaces the running scene with next, entered by one frame.
    void show(Scene* next) {
        Director::getInstance()->replaceScene(next);
        runFrames(1);
    }

    testsupport::TempDir dir{"scene-utils"};
};

// The base here is the plain engine fixture, because the test needs a director that has no scene
// at all.
class NoSceneYetTest : public engine::testing::EngineTest {};

TEST_F(NoSceneYetTest, NoLayerBeforeTheFirstScene) {
    // Without this precondition, a null layer below could just as well come from a running scene
    // that has no layer.
    ASSERT_EQ(nullptr, Director::getInstance()->getRunningScene());
    EXPECT_EQ(nullptr, SceneUtils::getCurrentRunningSceneLayer());
}

TEST_F(SceneUtilsTest, TheLayerIsTheRunningScenesFirstChildWhenThatIsALayer) {
    Scene* empty = Scene::create();
    show(empty);
    EXPECT_EQ(nullptr, SceneUtils::getCurrentRunningSceneLayer()) << "a scene without children";

    Scene* plainFirst = Scene::create();
    plainFirst->addChild(Node::create());
    // The layer in second place must not be found: the lookup judges the first child and does not
    // search further.
    plainFirst->addChild(Layer::create());
    show(plainFirst);
    EXPECT_EQ(nullptr, SceneUtils::getCurrentRunningSceneLayer()) << "a plain node first, a layer second";

    Scene* layerFirst = Scene::create();
    Layer* layer = Layer::create();
    layerFirst->addChild(layer);
    layerFirst->addChild(Node::create());
    show(layerFirst);
    EXPECT_EQ(layer, SceneUtils::getCurrentRunningSceneLayer());

    // Child order, not z-order: a layer added first stays first even below a later child.
    Scene* below = Scene::create();
    Layer* back = Layer::create();
    // The z-order of -5 puts the layer behind its sibling at 0, but both orders agree on who comes
    // first here.
    below->addChild(back, -5);
    below->addChild(Node::create(), 0);
    show(below);
    EXPECT_EQ(back, SceneUtils::getCurrentRunningSceneLayer());
}

TEST_F(SceneUtilsTest, TheSameFileTwiceGivesTwoIndependentTrees) {
    const std::string path = dir.write("Lobby/Pop.ccbi", kPopUpDocument);
    Node* first = SceneUtils::loadNodeFromCCB(path);
    Node* second = SceneUtils::loadNodeFromCCB(path);
    // The cast also fails on null, so this covers both a failed load and a root built as some
    // other class.
    ASSERT_NE(nullptr, dynamic_cast<SettingsPopUpContent*>(first));
    ASSERT_NE(nullptr, dynamic_cast<SettingsPopUpContent*>(second));
    ASSERT_NE(first, second);
    // The trees are compared at each depth, the sprite inside node 2 included, so a subtree shared
    // between two separate roots would be noticed.
    EXPECT_NE(first->getChildByTag(2), second->getChildByTag(2));
    EXPECT_NE(first->getChildByTag(2)->getChildByTag(3), second->getChildByTag(2)->getChildByTag(3));

    // Changing one tree leaves the other as the file says.
    static_cast<engine::Label*>(first->getChildByTag(1))->setString("Changed");
    first->removeChildByTag(2);
    EXPECT_EQ("Settings", static_cast<engine::Label*>(second->getChildByTag(1))->getString());
    EXPECT_NE(nullptr, second->getChildByTag(2));
    EXPECT_EQ(engine::Size(300, 200), second->getContentSize());

    // Both belong to the pool until someone keeps them.
    EXPECT_TRUE(engine::AutoreleasePool::current()->contains(first));
    EXPECT_TRUE(engine::AutoreleasePool::current()->contains(second));
}

// The cases fail at successive stages: no file, no content, no JSON, a wrong version, no root, and
// a root whose class is unknown.
TEST_F(SceneUtilsTest, AMissingOrBrokenFileGivesNull) {
    const struct {
        const char* what;
        std::string path;
    } cases[] = {
        {"missing", dir.file("Lobby/Nothing.ccbi")},
        {"empty", dir.write("Empty.ccbi", "")},
        {"not JSON", dir.write("Text.ccbi", "LobbyScene")},
        {"another version",
         dir.write("V2.ccbi", R"({"format": "bingo-layout", "version": 2, "root": {"class": "Node"}})")},
        {"no root", dir.write("NoRoot.ccbi", R"({"format": "bingo-layout", "version": 1})")},
        {"unknown root class",
         dir.write("Unknown.ccbi", R"({"format": "bingo-layout", "version": 1, "root": {"class": "NoSuchScene"}})")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        engine::LogCapture quiet;
        EXPECT_EQ(nullptr, SceneUtils::loadNodeFromCCB(c.path));
        // The scene loader must pass the failure on as null, not wrap the missing root in an empty
        // scene.
        EXPECT_EQ(nullptr, SceneUtils::loadSceneFromCCB(c.path));
    }
}

TEST_F(SceneUtilsTest, AnUnknownClassLeavesOutThatPartOnly) {
    // The unknown entry stands between two known ones and has a child of its own, so the test
    // shows both that reading goes on after it and what becomes of its subtree.
    const std::string path = dir.write("Part.ccbi", R"({"format": "bingo-layout", "version": 1,
 "root": {"class": "Layer", "children": [
   {"class": "Node", "tag": 1},
   {"class": "RoomCarouselThatIsNotThere", "tag": 2, "children": [{"class": "Sprite", "tag": 20}]},
   {"class": "EventRankRow", "tag": 3}]}})");
    engine::LogCapture log;
    Node* root = SceneUtils::loadNodeFromCCB(path);
    ASSERT_NE(nullptr, root);
    // Two children remain, tags 1 and 3. If the sprite with tag 20 were moved up to the root,
    // there would be three.
    EXPECT_EQ(2u, root->getChildrenCount());
    EXPECT_NE(nullptr, root->getChildByTag(1));
    EXPECT_EQ(nullptr, root->getChildByTag(2));
    EXPECT_NE(nullptr, root->getChildByTag(3));
    // The skipped class is named in the log, which is the trace a misspelt class leaves, since the
    // load itself succeeds.
    EXPECT_TRUE(log.contains("RoomCarouselThatIsNotThere"));
}

TEST_F(SceneUtilsTest, ASceneFromADocumentHoldsItsRootAsFirstChild) {
    // Unlike the node loader, this one returns a scene that wraps the document's root as its
    // single child.
    Scene* loaded = SceneUtils::loadSceneFromCCB(dir.write("Pop.ccbi", kPopUpDocument));
    ASSERT_NE(nullptr, loaded);
    ASSERT_EQ(1u, loaded->getChildrenCount());
    EXPECT_NE(nullptr, dynamic_cast<SettingsPopUpContent*>(loaded->getChildren()->objectAtIndex(0)));
    show(loaded);
    // This shows that the scene really is running, so the null below is due to the kind of its
    // first child and not to a missing scene.
    EXPECT_EQ(loaded, Director::getInstance()->getRunningScene());
    // A sprite-kind root is not a layer to show pop-ups on.
    EXPECT_EQ(nullptr, SceneUtils::getCurrentRunningSceneLayer());
}

}  // namespace
