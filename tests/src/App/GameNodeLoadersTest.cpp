// The game's loader table on the game manager's library: every class under its name, in order,
// with the loader of its base kind; each loader makes its own class; the library holds the only
// lasting reference to each loader; and a class whose init fails makes no node, leaks nothing and
// frees nothing a parent took meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "App/GameManager.h"
#include "App/GameNodeLoaders.h"
#include "GameClasses.h"
#include "engine/Engine.h"
#include "engine/LayoutReader.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"
#include "engine/TableView.h"
#include "engine/testing/EngineTest.h"

namespace {

using gameclasses::kGameClassCount;
using gameclasses::kGameClasses;
using gameclasses::Kind;

std::string documentOf(const std::string& root) {
    return R"({"format": "bingo-layout", "version": 1, "root": )" + root + "}";
}

class GameNodeLoadersTest : public engine::testing::EngineTest {
protected:
    engine::NodeLoaderLibrary* library() { return GameManager::getInstance()->getNodeLoaderLibrary(); }

    engine::Node* read(const std::string& document) {
        auto reader = engine::RefPtr<engine::LayoutReader>::adopt(new engine::LayoutReader(library()));
        return reader->readData(document);
    }
};

TEST_F(GameNodeLoadersTest, TheTableRegistersEveryClassInOrder) {
    size_t count = 0;
    const GameNodeLoaderEntry* table = gameNodeLoaders(count);
    ASSERT_EQ(kGameClassCount, count);
    for (size_t i = 0; i < count; ++i) EXPECT_STREQ(kGameClasses[i].name, table[i].className) << "row " << i + 1;
}

TEST_F(GameNodeLoadersTest, TheManagersLibraryHasTheStockLoadersAndEveryGameLoaderOfItsBaseKind) {
    ASSERT_NE(nullptr, library());
    EXPECT_EQ(library(), GameManager::getInstance()->getNodeLoaderLibrary());
    for (const char* stock : {"Node", "Layer", "Sprite", "Label", "BitmapLabel", "Menu", "ControlButton", "ScrollView"})
        EXPECT_NE(nullptr, library()->getNodeLoader(stock)) << stock;
    EXPECT_EQ(13 + kGameClassCount, library()->size());

    for (const auto& row : kGameClasses) {
        SCOPED_TRACE(row.name);
        engine::NodeLoader* loader = library()->getNodeLoader(row.name);
        ASSERT_NE(nullptr, loader);
        const bool layer = dynamic_cast<engine::LayerLoader*>(loader) != nullptr;
        const bool sprite = dynamic_cast<engine::SpriteLoader*>(loader) != nullptr;
        EXPECT_EQ(row.kind == Kind::Layer, layer);
        EXPECT_EQ(row.kind == Kind::Sprite, sprite);
    }
}

TEST_F(GameNodeLoadersTest, TheLibraryHoldsTheOnlyLastingReferenceToEachLoader) {
    library();
    engine::AutoreleasePool::current()->drain();
    for (const auto& row : kGameClasses) EXPECT_EQ(1u, library()->getNodeLoader(row.name)->retainCount()) << row.name;
}

TEST_F(GameNodeLoadersTest, AShutdownReleasesTheLibraryAndTheNextManagerBuildsItsOwn) {
    engine::RefPtr<engine::NodeLoaderLibrary> old = library();
    engine::RefPtr<engine::NodeLoader> lobbyLoader = old->getNodeLoader("LobbyScene");
    engine::AutoreleasePool::current()->drain();
    EXPECT_EQ(2u, old->retainCount());

    engine::Lifecycle::shutdown();
    EXPECT_EQ(1u, old->retainCount()) << "the manager let go of its library";
    old.reset();
    EXPECT_EQ(1u, lobbyLoader->retainCount()) << "and the library of its loaders";

    ASSERT_NE(nullptr, library());
    EXPECT_NE(lobbyLoader.get(), library()->getNodeLoader("LobbyScene"));
    EXPECT_EQ(13 + kGameClassCount, library()->size());
}

TEST_F(GameNodeLoadersTest, EachLoaderMakesItsOwnClassWithItsBaseKindsProperties) {
    for (const auto& row : kGameClasses) {
        SCOPED_TRACE(row.name);
        engine::Node* node =
            read(documentOf(std::string(R"({"class": ")") + row.name + R"(", "tag": 7, "position": [3, 4]})"));
        ASSERT_NE(nullptr, node);
        EXPECT_TRUE(row.isA(node));
        EXPECT_EQ(7, node->getTag());
        EXPECT_EQ(engine::Point(3, 4), node->getPosition());
    }
    // A loader made on its own, as a screen's test would register it, makes the same class.
    engine::Node* lobby = LobbyLoader::create()->createNode(nullptr, nullptr);
    EXPECT_NE(nullptr, dynamic_cast<LobbyScene*>(lobby));
    EXPECT_NE(nullptr, dynamic_cast<engine::Sprite*>(EventRankLoader::create()->createNode(nullptr, nullptr)));
    // The ranking row is a plain-node class that a table view can hold as its cell.
    EXPECT_NE(nullptr,
              dynamic_cast<engine::TableViewCell*>(EventRankRowLoader::create()->createNode(nullptr, nullptr)));
}

// A content class whose init fails, counted so the test sees each object go.
int constructed = 0;
int destroyed = 0;

class RefusingContent : public engine::Sprite {
public:
    RefusingContent() { ++constructed; }
    ~RefusingContent() override { ++destroyed; }
    bool init() override { return false; }
};

class RefusingContentLoader : public GameNodeLoader<RefusingContentLoader, engine::SpriteLoader, RefusingContent> {};

TEST_F(GameNodeLoadersTest, AClassWhoseInitFailsMakesNoNodeAndIsDestroyed) {
    library()->registerNodeLoader("RefusingContent", RefusingContentLoader::create());
    constructed = destroyed = 0;

    EXPECT_EQ(nullptr, RefusingContentLoader::create()->createNode(nullptr, nullptr));
    EXPECT_EQ(1, constructed);
    EXPECT_EQ(1, destroyed);

    // As the root the document gives nothing; as a child the rest of the tree is still built.
    EXPECT_EQ(nullptr, read(documentOf(R"({"class": "RefusingContent"})")));
    engine::Node* root = read(documentOf(
        R"({"class": "Node", "children": [{"class": "RefusingContent", "children": [{"class": "Sprite"}]},
                                           {"class": "FreeBoostContent", "tag": 2}]})"));
    ASSERT_NE(nullptr, root);
    ASSERT_EQ(1u, root->getChildrenCount());
    EXPECT_NE(nullptr, dynamic_cast<FreeBoostContent*>(root->getChildByTag(2)));
    EXPECT_EQ(3, constructed);
    EXPECT_EQ(3, destroyed);
    library()->unregisterNodeLoader("RefusingContent");
}

// A content class whose init hands the node to a parent before it refuses.
struct JoiningContent : engine::Sprite {
    static engine::Node* parentToJoin;
    bool init() override {
        if (parentToJoin) parentToJoin->addChild(this);
        return false;
    }
};
engine::Node* JoiningContent::parentToJoin = nullptr;

class JoiningContentLoader : public GameNodeLoader<JoiningContentLoader, engine::SpriteLoader, JoiningContent> {};

TEST_F(GameNodeLoadersTest, ANodeWhoseInitFailsAfterAParentTookItStaysWithTheParent) {
    engine::RefPtr<engine::Node> parent = engine::Node::create();
    JoiningContent::parentToJoin = parent;
    EXPECT_EQ(nullptr, JoiningContentLoader::create()->createNode(nullptr, nullptr));
    JoiningContent::parentToJoin = nullptr;
    ASSERT_EQ(1u, parent->getChildrenCount());
    EXPECT_EQ(1u, parent->getChildren()->objectAtIndex(0)->retainCount()) << "the parent's reference is the one left";
    parent->removeAllChildren();  // the last reference goes: the node with it
}

}  // namespace
