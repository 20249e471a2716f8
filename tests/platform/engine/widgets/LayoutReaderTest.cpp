// Layout documents: stock and custom classes, bindings, listeners and what bad documents give.
#include <gtest/gtest.h>
#include <jansson.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "WidgetTest.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Label.h"
#include "engine/LayoutReader.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Scale9Sprite.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"
#include "testsupport/TempDir.h"

namespace {

using namespace engine;

// Writes JSON layout documents to disk, reads them through a LayoutReader and checks the node
// trees that come back, either against fixed values or against the same widgets built another way.
// Most tests go through the fixture's read(), which uses a loader library filled in SetUp with the
// stock classes plus Content and Fragile. Those two act as game classes and report back through
// shared state: this pointer and Fragile's static counters, which SetUp prepares anew before each
// test. The last test stands apart from the fixture and compares LayoutProperties lookups directly
// with Jansson's.
std::vector<std::string>* events = nullptr;  // the current test's record of calls

// A game content class: a sprite that binds its own members and selectors and finishes its
// set-up when loaded.
class Content : public Sprite,
                public SelectorResolver,
                public MemberAssigner,
                public NodeLoadedListener,
                public CustomPropertyListener {
public:
    Label* title = nullptr;
    Menu* menu = nullptr;
    int pressed = 0;
    unsigned lastEvent = 0;

    // Both handlers only leave a trace, a count here and the last event value below, so a test can
    // tell whether a binding from the document really reached this object.
    void watch(Object*) { ++pressed; }
    void onButton(Object*, unsigned event) { lastEvent = event; }

    // The name is matched only when the target is this very node. A null answer is a normal result
    // here: kContent asks for "unknown" so that one menu item ends up without a target.
    MenuHandler onResolveMenuItemSelector(Object* target, const char* name) override {
        if (target == this && std::string(name) == "watch") return handler(&Content::watch);
        return nullptr;
    }
    // Same rule for control events. kContent binds "onButton" without naming a target, so the test
    // relies on the root being asked by default; "nothing" gets null and leaves TouchDown unbound.
    ControlHandler onResolveControlSelector(Object* target, const char* name) override {
        if (target == this && std::string(name) == "onButton") return handler(&Content::onButton);
        return nullptr;
    }
    // The return value tells the reader whether the member was taken. The casts leave a member
    // null when the node is of another class, and the name "refused" is turned down on purpose so
    // that the reader's log line can be checked.
    bool onAssignMember(Object* target, const char* name, Node* node) override {
        if (target != this) return false;
        if (std::string(name) == "title") title = dynamic_cast<Label*>(node);
        if (std::string(name) == "menu") menu = dynamic_cast<Menu*>(node);
        return std::string(name) != "refused";
    }
    // The child count is taken at the moment of the call, not later, so the recorded text proves
    // how much of the subtree was already attached when the node was told.
    void onNodeLoaded(Node* node, NodeLoader*) override {
        if (events) events->push_back("loaded root with " + std::to_string(node->getChildrenCount()) + " children");
    }
    // Returning true means the value was consumed here; returning false hands it back, and the
    // reader then keeps it as a layout property of the node. Only "speed" is consumed, so "mode"
    // and "on" in kContent go the other way.
    bool onCustomProperty(Node*, const char* name, const Value& value) override {
        if (std::string(name) != "speed") return false;
        speed = value.asFloat();
        return true;
    }
    float speed = 0;
};

// Derives from SpriteLoader so that the stock sprite properties such as "file" still apply, and
// replaces only the step that makes the node.
class ContentLoader : public SpriteLoader {
public:
    static ContentLoader* create() { return createAutoreleased(new ContentLoader(), true); }
    Node* createNode(Node*, LayoutReader*) override { return construct<Content>(); }
};

// A node kind whose init fails when told to.
class Fragile : public Node {
public:
    // The two counters expose leaks and double destruction: after a failed read they must be
    // equal. They are static because the test never gets a pointer to the failed object.
    static int made, destroyed;
    static bool fail;
    Fragile() { ++made; }
    ~Fragile() override { ++destroyed; }
    // The child is added before the failure is reported, so a failing object is already partly
    // built and owns something when it has to be thrown away.
    bool init() override {
        if (!Node::init()) return false;
        addChild(Node::create());  // something to leak if the failure were mishandled
        return !fail;
    }
};
int Fragile::made = 0, Fragile::destroyed = 0;
bool Fragile::fail = false;

class FragileLoader : public NodeLoader {
public:
    static FragileLoader* create() { return createAutoreleased(new FragileLoader(), true); }
    Node* createNode(Node*, LayoutReader*) override { return construct<Fragile>(); }
};

// Records every node the reader reports as loaded, by tag.
struct LoadOrder : NodeLoadedListener {
    std::vector<int> tags;
    // Keeps only the tag, so the record stays valid whatever later happens to the nodes.
    void onNodeLoaded(Node* node, NodeLoader*) override { tags.push_back(node->getTag()); }
};

// The main sample document. Tags 1 and 2 are used again inside the menu, so an item must be looked
// up through the menu and not through the root. "green.png" and "blue.png" name no sheet and have
// to be found by frame name alone. The names "unknown", "nothing" and "refused" are there to be
// turned down by Content.
const char* kContent = R"({"format": "bingo-layout", "version": 1,
 "root": {"class": "Content", "file": "tiny.png", "tag": 100, "custom": {"speed": 2.5, "mode": "fast", "on": true},
  "children": [
   {"class": "Label", "tag": 1, "text": "Watch a video", "font": "fonts/grobold.ttf", "fontSize": 20,
    "position": [50, 70], "positionUnit": "percent", "member": {"name": "title", "target": "root"}},
   {"class": "Menu", "tag": 2, "position": [0, 0], "member": {"name": "menu"}, "children": [
     {"class": "MenuItemSprite", "tag": 1, "normal": {"frame": "red.png", "sheet": "sheet-format2.plist"},
      "selected": {"frame": "green.png"}, "selector": {"name": "watch", "target": "root"}},
     {"class": "MenuItemImage", "tag": 2, "normal": "tiny.png", "selector": {"name": "unknown"}}]},
   {"class": "ControlButton", "tag": 3, "title": "Go", "titleFont": "Arial", "titleFontSize": 10,
    "background": {"file": "tiny.png", "capInsets": [2, 2, 30, 15]}, "preferredSize": [80, 30],
    "selectors": [{"event": "touchUpInside", "name": "onButton"}, {"event": "touchDown", "name": "nothing"}]},
   {"class": "Sprite", "tag": 4, "frame": "blue.png", "flipX": true, "opacity": 128, "color": [10, 20, 30],
    "anchor": [0, 1], "scale": [2, 3], "rotation": 45, "z": -1, "member": {"name": "refused"}}]}})";

class LayoutReaderTest : public WidgetTest {
protected:
    // The base set-up runs first. The library is retained because the test needs it across frames
    // and reads; TearDown gives that reference back. A test may register further loaders on it, as
    // the button test does.
    void SetUp() override {
        WidgetTest::SetUp();
        events = &calls;
        library = NodeLoaderLibrary::newDefaultLibrary();
        library->retain();
        library->registerNodeLoader("Content", ContentLoader::create());
        library->registerNodeLoader("Fragile", FragileLoader::create());
        // Statics outlive a test, so a count or a failure flag left by an earlier one would spoil
        // the next without this reset.
        Fragile::made = Fragile::destroyed = 0;
        Fragile::fail = false;
    }
    // The resolution scale is static and one test sets it to 2, so it goes back to 1 here. The
    // events pointer is cleared because the vector it points to dies with the fixture, and a
    // Content loaded later would write into freed memory.
    void TearDown() override {
        library->release();
        LayoutReader::setResolutionScale(1);
        events = nullptr;
        WidgetTest::TearDown();
    }
    std::string write(const std::string& name, const std::string& text) { return dir.write(name, text); }
    // Each call overwrites the same doc.ccbi and uses a fresh reader, which is released before the
    // root is returned. The caller does not own the root: it stays valid until the autorelease
    // pool drains, so a test that runs a frame and still needs the tree must retain it first. The
    // listener comes before the assigner here, the reverse of the reader's constructor.
    Node* read(const std::string& text, Object* owner = nullptr, NodeLoadedListener* listener = nullptr,
               MemberAssigner* assigner = nullptr) {
        auto* reader = new LayoutReader(library, assigner, nullptr, listener);
        Node* root = reader->readFile(write("doc.ccbi", text), owner);
        reader->release();
        return root;
    }

    testsupport::TempDir dir{"layout"};
    NodeLoaderLibrary* library = nullptr;
    std::vector<std::string> calls;
};

TEST_F(LayoutReaderTest, StockAndCustomClassesWithTheirProperties) {
    auto* root = dynamic_cast<Content*>(read(kContent));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(100, root->getTag());
    // The document gives the root no size, so 37x21 comes from tiny.png. The percent position of
    // the label below depends on it, which means the picture has to be applied before the children
    // are placed.
    EXPECT_EQ(Size(37, 21), root->getContentSize());
    ASSERT_EQ(4u, root->getChildrenCount());

    auto* label = dynamic_cast<Label*>(root->getChildByTag(1));
    ASSERT_NE(nullptr, label);
    EXPECT_EQ("Watch a video", label->getString());
    EXPECT_FLOAT_EQ(20, label->getFontSize());
    EXPECT_EQ(Point(18, 14), label->getPosition());  // 50% of 37 and 70% of 21, cut to whole numbers

    auto* menu = dynamic_cast<Menu*>(root->getChildByTag(2));
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ(Point(0, 0), menu->getPosition());
    auto* item = dynamic_cast<MenuItemSprite*>(menu->getChildByTag(1));
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(Size(20, 10), item->getContentSize());
    ASSERT_NE(nullptr, item->getSelectedImage());

    auto* button = dynamic_cast<ControlButton*>(root->getChildByTag(3));
    ASSERT_NE(nullptr, button);
    // The preferred size wins over both the 37x21 background picture and the room the title would
    // need.
    EXPECT_EQ(Size(80, 30), button->getContentSize());
    EXPECT_EQ("Go", button->getTitleForState(ControlState::Normal));
    EXPECT_FLOAT_EQ(2, button->getBackgroundSprite()->getInsetLeft());

    auto* sprite = dynamic_cast<Sprite*>(root->getChildByTag(4));
    ASSERT_NE(nullptr, sprite);
    // Compared with the cached frame itself, because a matching size or texture would not prove
    // that the right frame was chosen.
    EXPECT_TRUE(sprite->isFrameDisplayed(SpriteFrameCache::getInstance()->spriteFrameByName("blue.png")));
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_EQ(128, sprite->getOpacity());
    EXPECT_EQ(Color3B(10, 20, 30), sprite->getColor());
    EXPECT_EQ(Point(0, 1), sprite->getAnchorPoint());
    // The document gives the scale as the pair [2, 3]. Checking Y shows that the second number is
    // used and the first is not simply applied to both axes.
    EXPECT_FLOAT_EQ(3, sprite->getScaleY());
    EXPECT_FLOAT_EQ(45, sprite->getRotation());
    EXPECT_EQ(-1, sprite->getZOrder());
    EXPECT_EQ(sprite, root->getChildren()->objectAtIndex(0));  // z -1 goes first
}

TEST_F(LayoutReaderTest, MembersSelectorsAndCustomValuesAreBoundOnTheRoot) {
    // The capture has to exist before the read, since the message about the refused member is
    // written while the document is loading.
    LogCapture capture;
    auto* root = dynamic_cast<Content*>(read(kContent));
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(root->getChildByTag(1), root->title);
    EXPECT_EQ(root->getChildByTag(2), root->menu);
    EXPECT_TRUE(capture.contains("member 'refused' left unbound"));

    auto* menu = static_cast<Menu*>(root->getChildByTag(2));
    static_cast<MenuItem*>(menu->getChildByTag(1))->activate();
    EXPECT_EQ(1, root->pressed);
    auto* unresolved = static_cast<MenuItem*>(menu->getChildByTag(2));
    EXPECT_EQ(nullptr, unresolved->getTarget());  // a name that resolves to null binds nothing
    // There is nothing to assert after this call; activating an item without a target just has to
    // return normally.
    unresolved->activate();

    auto* button = static_cast<ControlButton*>(root->getChildByTag(3));
    // Two events are sent in one mask but only TouchUpInside found a handler. The handler must
    // receive that single event value, neither the whole mask nor TouchDown.
    button->sendActionsForControlEvents(ControlEvent::TouchDown | ControlEvent::TouchUpInside);
    EXPECT_EQ(ControlEvent::TouchUpInside, root->lastEvent);

    EXPECT_FLOAT_EQ(2.5f, root->speed);  // taken by the listener
    EXPECT_FALSE(root->hasLayoutProperty("speed"));
    EXPECT_EQ(Value("fast"), root->getLayoutProperty("mode"));  // declined, so stored
    EXPECT_TRUE(root->getLayoutProperty("on").asBool());
}

TEST_F(LayoutReaderTest, ReadingTheSameFileTwiceGivesTwoIndependentTrees) {
    const std::string path = write("twice.ccbi", kContent);
    // One reader is used for both reads, so state left over from the first, such as the root or
    // the bindings, would show up in the second tree.
    auto* reader = new LayoutReader(library);
    Node* first = reader->readFile(path);
    Node* second = reader->readFile(path);
    reader->release();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second);
    for (int tag = 1; tag <= 4; ++tag) EXPECT_NE(first->getChildByTag(tag), second->getChildByTag(tag));
    // Changes a position and a text in the first tree, then checks that the second still has the
    // values from the document. Different pointers alone would not rule out shared contents.
    first->getChildByTag(1)->setPosition(Point(1, 1));
    static_cast<Label*>(first->getChildByTag(1))->setString("changed");
    EXPECT_EQ(Point(18, 14), second->getChildByTag(1)->getPosition());
    EXPECT_EQ("Watch a video", static_cast<Label*>(second->getChildByTag(1))->getString());
    // The member must point at the label of its own tree, which fails if the binding still goes to
    // the first root.
    EXPECT_EQ(static_cast<Content*>(second)->title, second->getChildByTag(1));

    // The trees live on their own after the pool drains.
    first->retain();
    // Only the first root was retained, so the second must not be touched from here on.
    engine::testing::runFrames(1);
    EXPECT_EQ(4u, first->getChildrenCount());
    first->release();
}

TEST_F(LayoutReaderTest, NodesAreToldChildrenFirstAndTheRootLast) {
    // This listener is handed to the reader and is told of each loaded node, while the Content
    // root also gets its own callback. The test checks both channels from one read.
    LoadOrder order;
    Node* root = read(R"({"format": "bingo-layout", "version": 1, "root": {"class": "Content", "tag": 9,
      "children": [{"class": "Node", "tag": 1, "children": [{"class": "Node", "tag": 11}, {"class": "Node", "tag": 12}]},
                   {"class": "Layer", "tag": 2}]}})",
                      nullptr, &order);
    ASSERT_NE(nullptr, root);
    // The order is that of a walk which finishes a subtree before its parent: 11 and 12 complete
    // node 1, then comes its sibling 2, and the root 9 closes the list.
    EXPECT_EQ((std::vector<int>{11, 12, 1, 2, 9}), order.tags);
    // The root's own callback saw its subtree complete.
    EXPECT_EQ((std::vector<std::string>{"loaded root with 2 children"}), calls);
}

TEST_F(LayoutReaderTest, OwnerTargetsAndTheReadersOwnAssigner) {
    // Plays the object that loads the document, such as a screen. It derives from Object so that
    // it can be passed as owner and be a handler's target, and it ignores the target argument
    // because only "owner" bindings should reach it.
    struct Owner : Object, SelectorResolver, MemberAssigner {
        std::vector<std::string> members;
        int clicks = 0;
        void click(Object*) { ++clicks; }
        MenuHandler onResolveMenuItemSelector(Object*, const char* name) override {
            return std::string(name) == "click" ? handler(&Owner::click) : nullptr;
        }
        bool onAssignMember(Object*, const char* name, Node*) override {
            members.push_back(name);
            return true;
        }
    };
    const char* doc = R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node", "children": [
      {"class": "Menu", "member": {"name": "menu", "target": "owner"}, "children": [
        {"class": "MenuItemImage", "tag": 5, "normal": "tiny.png", "selector": {"name": "click", "target": "owner"}}]}]}})";
    Owner* owner = new Owner();
    Node* root = read(doc, owner);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(std::vector<std::string>{"menu"}, owner->members);
    // The menu has no tag in the document, so it is found under the default tag -1.
    static_cast<MenuItem*>(root->getChildByTag(-1)->getChildByTag(5))->activate();
    EXPECT_EQ(1, owner->clicks);

    // Without an owner the same bindings are simply left out.
    Node* alone = read(doc);
    ASSERT_NE(nullptr, alone);
    EXPECT_EQ(nullptr, static_cast<MenuItem*>(alone->getChildByTag(-1)->getChildByTag(5))->getTarget());

    // The reader's own assigner wins over the target's.
    Owner* other = new Owner();
    // The same owner is passed again, so it could still take the member. The list of the other
    // object must get "menu" while the owner's list stays at the one entry from the first read.
    read(doc, owner, nullptr, other);
    EXPECT_EQ(std::vector<std::string>{"menu"}, other->members);
    EXPECT_EQ(1u, owner->members.size());
    other->release();
    owner->release();
}

TEST_F(LayoutReaderTest, AnInitFailureInACustomLoaderSkipsThatPartAndLeaksNothing) {
    // Must be set before the read, because init runs while the reader is creating the node.
    Fragile::fail = true;
    LoadOrder order;
    Node* root = read(R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node", "tag": 1, "children": [
        {"class": "Fragile", "tag": 2, "children": [{"class": "Node", "tag": 3}]},
        {"class": "Node", "tag": 4}]}})",
                      nullptr, &order);
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(1u, root->getChildrenCount());
    EXPECT_NE(nullptr, root->getChildByTag(4));
    // Tag 3 is missing because it sits below the node that failed: its whole branch is dropped and
    // never reported. The sibling 4 and the root are reported as usual.
    EXPECT_EQ((std::vector<int>{4, 1}), order.tags);
    // Exactly one attempt is expected, so a retry after the failure would show here. These counts
    // have to be checked before the next read adds to them.
    EXPECT_EQ(1, Fragile::made);
    EXPECT_EQ(1, Fragile::destroyed);

    // A root whose class fails gives null.
    EXPECT_EQ(nullptr, read(R"({"format": "bingo-layout", "version": 1, "root": {"class": "Fragile"}})"));
    // The totals now cover both failed reads, so only their equality is checked.
    EXPECT_EQ(Fragile::made, Fragile::destroyed);
}

TEST_F(LayoutReaderTest, BadDocumentsGiveNullOrTheDocumentedPartialTree) {
    // One row per document: whether a root is expected and, if so, how many direct children it
    // has. In the row with the unknown child class five entries are listed, but "Nope", 7 and "x"
    // are dropped, which leaves the Node and the Sprite, so 2. A missing picture does not drop its
    // node, so that row keeps all 4.
    struct Case {
        const char* name;
        std::string text;
        bool root;
        unsigned children;
    } cases[] = {
        {"empty file", "", false, 0},
        {"malformed JSON", R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node")", false, 0},
        {"not an object", "[1, 2, 3]", false, 0},
        {"wrong format", R"({"format": "ccb", "version": 1, "root": {"class": "Node"}})", false, 0},
        {"wrong version", R"({"format": "bingo-layout", "version": 2, "root": {"class": "Node"}})", false, 0},
        {"no root", R"({"format": "bingo-layout", "version": 1})", false, 0},
        {"unknown root class", R"({"format": "bingo-layout", "version": 1, "root": {"class": "Nope"}})", false, 0},
        {"root without a class", R"({"format": "bingo-layout", "version": 1, "root": {"tag": 1}})", false, 0},
        {"unknown child class skips its subtree only",
         R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node", "children": [
           {"class": "Nope", "children": [{"class": "Node"}]}, {"class": "Node"}, 7, "x", {"class": "Sprite"}]}})",
         true, 2},
        {"wrong value types are ignored",
         R"({"format": "bingo-layout", "version": 1, "root": {"class": "Sprite", "tag": "x", "position": "far",
           "scale": [1], "children": {"class": "Node"}, "custom": [1], "member": 5, "frame": 12}})",
         true, 0},
        {"missing pictures leave the property unset",
         R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node", "children": [
           {"class": "Sprite", "frame": "nowhere.png"}, {"class": "Sprite", "frame": "nowhere.png"},
           {"class": "BitmapLabel", "fnt": "nowhere.fnt", "text": "x"},
           {"class": "MenuItemImage", "normal": "nowhere.png"}]}})",
         true, 4},
        {"timelines are ignored",
         R"({"format": "bingo-layout", "version": 1, "timelines": [], "root": {"class": "Layer"}})", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = read(c.text);
        EXPECT_EQ(c.root, root != nullptr);
        // The count is checked only when there is a root, so that a row which wrongly gives null
        // reports one failure and the remaining rows still run.
        if (root) {
            EXPECT_EQ(c.children, root->getChildrenCount());
        }
    }
    // These two cases need a reader of their own because read() always writes a file first: a path
    // with no file behind it, and an empty path.
    auto* reader = new LayoutReader(library);
    EXPECT_EQ(nullptr, reader->readFile(dir.file("never-written.ccbi")));
    EXPECT_EQ(nullptr, reader->readFile(""));
    reader->release();
}

// Two sprites ask for the same missing frame, and one line is expected. The table test above asks
// for "nowhere.png" as well, so the memory of names already reported must not carry over from one
// test to the next.
TEST_F(LayoutReaderTest, MissingPicturesAreLoggedOncePerName) {
    LogCapture capture;
    read(R"({"format": "bingo-layout", "version": 1, "root": {"class": "Node", "children": [
      {"class": "Sprite", "frame": "nowhere.png"}, {"class": "Sprite", "frame": "nowhere.png"},
      {"class": "Sprite", "file": "gone.png"}]}})");
    size_t frameLines = 0;
    for (const std::string& line : capture.lines(LogLevel::Warning))
        if (line.find("sprite frame 'nowhere.png'") != std::string::npos) ++frameLines;
    EXPECT_EQ(1u, frameLines);
    EXPECT_TRUE(capture.contains("image 'gone.png'"));
}

TEST_F(LayoutReaderTest, DeepNestingIsCutOff) {
    // Builds 200 nodes nested in each other with one more inside the last, 201 in all. Each "]}"
    // closes one children list and its node, and the final brace closes the document.
    std::string doc = R"({"format": "bingo-layout", "version": 1, "root": )";
    const int depth = 200;
    for (int i = 0; i < depth; ++i) doc += R"({"class": "Node", "children": [)";
    doc += R"({"class": "Node"})";
    for (int i = 0; i < depth; ++i) doc += "]}";
    doc += "}";
    Node* node = read(doc);
    ASSERT_NE(nullptr, node);
    int levels = 0;
    while (node->getChildrenCount() > 0) {
        node = static_cast<Node*>(node->getChildren()->objectAtIndex(0));
        ++levels;
    }
    // The loop counts steps below the root, and the root itself uses up one level of the limit,
    // hence the minus one. With a limit of 3 there would be a root, a child and a grandchild, and
    // levels would be 2. The 200 levels built above must stay beyond the limit, or nothing is cut
    // off and the test loses its point.
    EXPECT_EQ(LayoutReader::kMaxDepth - 1, levels);
}

TEST_F(LayoutReaderTest, PercentAndScaledUnits) {
    // The scale is shared by all readers and has to be set before the read, because the values are
    // converted while loading.
    LayoutReader::setResolutionScale(2);
    Node* root = read(R"({"format": "bingo-layout", "version": 1, "root": {"class": "Layer", "children": [
      {"class": "Node", "tag": 1, "position": [33.3, 50], "positionUnit": "percent", "size": [50, 25], "sizeUnit": "percent"},
      {"class": "Node", "tag": 2, "position": [10, 10], "positionUnit": ["scaled", "points"], "size": [5, 6], "sizeUnit": "scaled"},
      {"class": "Node", "tag": 3, "scale": 1.5, "scaleWithResolution": true},
      {"class": "Label", "tag": 4, "text": "Hi", "fontSize": 12, "fontSizeWithResolution": true},
      {"class": "ScrollView", "tag": 5, "viewSize": [100, 50], "contentSize": [300, 50], "direction": "horizontal",
       "bounce": false, "children": [{"class": "Node", "tag": 51, "position": [50, 0], "positionUnit": "percent"}]},
      {"class": "ParticleSystem", "tag": 6, "totalParticles": 20, "duration": 0.5, "life": 2, "emissionRate": 10,
       "gravity": [0, -5], "startColor": [1, 0, 0, 1], "blendAdditive": true, "autoRemoveOnFinish": true},
      {"class": "ColorLayer", "tag": 7, "color": [10, 20, 30, 150], "size": [100, 40]},
      {"class": "Scale9Sprite", "tag": 8, "file": "tiny.png", "preferredSize": [50, 50], "sizeUnit": "percent"},
      {"class": "BitmapLabel", "tag": 9, "fnt": "font.fnt", "text": "AB", "align": "left"}]}})");
    ASSERT_NE(nullptr, root);
    Node* a = root->getChildByTag(1);
    EXPECT_EQ(Point(159, 160), a->getPosition());  // 33.3% of 480 = 159.84, cut to 159
    // The root layer is 480x320, so 50% and 25% give 240 and 80.
    EXPECT_EQ(Size(240, 80), a->getContentSize());
    Node* b = root->getChildByTag(2);
    // The unit is given per axis: x is scaled, 10 * 2 = 20, and y is in plain points and stays 10.
    // The size below has one unit for both axes, so 5x6 becomes 10x12.
    EXPECT_EQ(Point(20, 10), b->getPosition());
    EXPECT_EQ(Size(10, 12), b->getContentSize());
    // scaleWithResolution multiplies the document's value by the resolution scale, 1.5 * 2 = 3.
    // The font size of the next node follows the same rule, 12 * 2 = 24.
    EXPECT_FLOAT_EQ(3, root->getChildByTag(3)->getScale());
    EXPECT_FLOAT_EQ(24, static_cast<Label*>(root->getChildByTag(4))->getFontSize());

    auto* view = dynamic_cast<ScrollView*>(root->getChildByTag(5));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(Size(100, 50), view->getViewSize());
    EXPECT_EQ(Size(300, 50), view->getContainerSize());
    EXPECT_EQ(ScrollDirection::Horizontal, view->getDirection());
    EXPECT_FALSE(view->isBounceable());
    // Children listed under a scroll view are placed in its container, so they have to be looked
    // up there.
    Node* inside = view->getContainer()->getChildByTag(51);
    ASSERT_NE(nullptr, inside);
    // 50% of the view's width of 100 is 50. Measured against the content width of 300 it would be
    // 150.
    EXPECT_EQ(Point(50, 0), inside->getPosition());  // percent of the view's size

    auto* ps = dynamic_cast<ParticleSystem*>(root->getChildByTag(6));
    ASSERT_NE(nullptr, ps);
    EXPECT_EQ(20u, ps->getTotalParticles());
    EXPECT_FLOAT_EQ(0.5f, ps->getDuration());
    EXPECT_EQ(Point(0, -5), ps->getGravity());
    EXPECT_EQ(Color4F(1, 0, 0, 1), ps->getStartColor());
    EXPECT_TRUE(ps->isBlendAdditive());
    EXPECT_TRUE(ps->isAutoRemoveOnFinish());

    auto* layer = dynamic_cast<ColorLayer*>(root->getChildByTag(7));
    ASSERT_NE(nullptr, layer);
    // The fourth number of the colour is the opacity.
    EXPECT_EQ(150, layer->getOpacity());
    EXPECT_EQ(Size(100, 40), layer->getContentSize());
    // sizeUnit applies to the preferred size too: 50% of 480x320 is 240x160.
    EXPECT_EQ(Size(240, 160), static_cast<Scale9Sprite*>(root->getChildByTag(8))->getPreferredSize());
    // The bitmap label makes one child for each character of "AB".
    EXPECT_EQ(2u, root->getChildByTag(9)->getChildrenCount());
}

// A loader of a game's own button class keeps ControlButton::create() (with its default title
// label and background) and the stock property handling.
class GameButtonLoader : public ControlButtonLoader {
public:
    static GameButtonLoader* create() { return createAutoreleased(new GameButtonLoader(), true); }
};

// What a button shows and answers: its parts in child order, and per state the title, its colour
// and which part is the label and the background.
std::string describeButton(ControlButton* button) {
    // Turns the button into text so that two buttons can be compared in one assertion and a
    // mismatch shows which part differs.
    std::string out = "size " + std::to_string(button->getContentSize().width) + "x" +
                      std::to_string(button->getContentSize().height) + "\n";
    // Parts are named by their position among the children, because the pointers of two separate
    // buttons can never match. A state without such a part gives "none".
    auto indexOf = [&](Node* part) {
        return part ? std::to_string(button->getChildren()->indexOfObject(part)) : std::string("none");
    };
    for (Object* o : *button->getChildren()) {
        auto* part = static_cast<Node*>(o);
        // typeid on the dereferenced pointer gives the real class of the part and not Node. The
        // spelling of the name depends on the compiler, which does no harm since both texts are
        // made in the same program.
        out += typeid(*part).name() + std::string(" z") + std::to_string(part->getZOrder()) +
               (part->isVisible() ? " shown" : " hidden") + " at " + std::to_string(part->getPositionX()) + "," +
               std::to_string(part->getPositionY()) + " size " + std::to_string(part->getContentSize().width) + "x" +
               std::to_string(part->getContentSize().height) + " anchor " + std::to_string(part->getAnchorPoint().x);
        if (auto* colored = dynamic_cast<ColorOpacityProtocol*>(part))
            out += " colour " + std::to_string(colored->getColor().r) + "/" + std::to_string(colored->getColor().g) +
                   " opacity " + std::to_string(colored->getOpacity());
        if (auto* text = dynamic_cast<LabelProtocol*>(part)) out += " text '" + text->getString() + "'";
        out += "\n";
    }
    for (ControlState state :
         {ControlState::Normal, ControlState::Highlighted, ControlState::Disabled, ControlState::Selected}) {
        const Color3B colour = button->getTitleColorForState(state);
        out += "state " + std::to_string(static_cast<int>(state)) + " title '" + button->getTitleForState(state) +
               "' colour " + std::to_string(colour.r) + "/" + std::to_string(colour.b) + " label " +
               indexOf(button->getTitleLabelForState(state)) + " background " +
               indexOf(button->getBackgroundSpriteForState(state)) + "\n";
    }
    out += "preferred " + std::to_string(button->getPreferredSize().width) + " colour " +
           std::to_string(button->getColor().g) + " opacity " + std::to_string(button->getOpacity()) + "\n";
    return out;
}

// The stock loader does not make create()'s default parts only to replace them: the button it
// gives must still be the one create() and the same setters give, whichever parts the document
// leaves to the defaults (their order among the children, the colour and opacity they took).
TEST_F(LayoutReaderTest, AButtonFromADocumentIsTheOneCreateAndTheSameSettersGive) {
    library->registerNodeLoader("GameButton", GameButtonLoader::create());
    // Each entry sets some parts and leaves others to the defaults: a title without a background,
    // a background without a title, or neither. The last one names a picture that does not exist,
    // so the background has to end up the same as when a setter was never called with a valid one.
    const char* cases[] = {
        R"("title": "Go")",
        R"("background": {"file": "tiny.png", "capInsets": [2, 2, 30, 15]})",
        R"("title": "Go", "titleFontSize": 10, "titleColor": [1, 2, 3])",
        R"("background": {"file": "tiny.png"}, "backgroundHighlighted": {"frame": "red.png", "sheet": "sheet-format2.plist"})",
        R"("title": "Go", "titleFont": "Arial", "backgroundHighlighted": {"frame": "red.png", "sheet": "sheet-format2.plist"})",
        R"("title": "Go", "color": [10, 20, 30], "opacity": 100, "preferredSize": [50, 20])",
        R"("color": [10, 20, 30], "opacity": 100, "background": {"file": "tiny.png"}, "margins": [3, 4])",
        R"("opacity": 90, "titleFontSize": 14, "enabled": false)",
        R"("title": "Go", "background": {"file": "missing.png"}, "zoomOnTouchDown": false)",
    };
    for (const char* body : cases) {
        SCOPED_TRACE(body);
        // The two documents differ only in the class name, so a difference in the result can only
        // come from the loader that made the button.
        const std::string stock =
            std::string(R"({"format": "bingo-layout", "version": 1, "root": {"class": "ControlButton", )") + body +
            "}}";
        const std::string game =
            std::string(R"({"format": "bingo-layout", "version": 1, "root": {"class": "GameButton", )") + body + "}}";
        auto* fromStock = dynamic_cast<ControlButton*>(read(stock));
        auto* fromGame = dynamic_cast<ControlButton*>(read(game));
        ASSERT_NE(nullptr, fromStock);
        ASSERT_NE(nullptr, fromGame);
        EXPECT_EQ(describeButton(fromGame), describeButton(fromStock));
        // The parts keep doing their work: highlighting shows the state's background and title.
        fromStock->setHighlighted(true);
        // Both buttons are switched before comparing again, so parts that matched only in the
        // normal state are caught here.
        fromGame->setHighlighted(true);
        EXPECT_EQ(describeButton(fromGame), describeButton(fromStock));
    }
}

// A stock label from a document makes its picture once, after all its properties: it must end
// as the label create() and the same setters in the document's order give.
TEST_F(LayoutReaderTest, ALabelFromADocumentIsTheOneCreateAndTheSameSettersGive) {
    // Pairs a document fragment with a function that applies the same values through setters. A
    // row changed on one side must be changed on the other. The lambdas capture nothing, which
    // lets them be stored as plain function pointers.
    struct Case {
        const char* body;
        void (*set)(Label*);
    };
    const Case cases[] = {
        {R"("text": "Round 12 of 30", "font": "fonts/grobold.ttf", "fontSize": 18)",
         [](Label* l) {
             l->setFontName("fonts/grobold.ttf");
             l->setFontSize(18);
             l->setString("Round 12 of 30");
         }},
        {R"("text": "two words\nand more", "dimensions": [40, 0], "hAlign": "center", "vAlign": "bottom")",
         [](Label* l) {
             l->setDimensions(Size(40, 0));
             l->setHorizontalAlignment(TextAlignment::Center);
             l->setVerticalAlignment(VerticalTextAlignment::Bottom);
             l->setString("two words\nand more");
         }},
        {R"("fontSize": 30)", [](Label* l) { l->setFontSize(30); }},
        {R"("tag": 2)", [](Label*) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        auto* loaded = dynamic_cast<Label*>(read(
            std::string(R"({"format": "bingo-layout", "version": 1, "root": {"class": "Label", )") + c.body + "}}"));
        ASSERT_NE(nullptr, loaded);
        Label* made = Label::create();
        c.set(made);
        EXPECT_EQ(made->getString(), loaded->getString());
        EXPECT_EQ(made->getContentSize(), loaded->getContentSize());
        EXPECT_EQ(made->getTextureRect(), loaded->getTextureRect());
        // Compares whether there is a texture at all before looking at it, since two rows set no
        // text and a label may then have none. The condition below keeps the size check from using
        // a null pointer.
        EXPECT_EQ(made->getTexture() != nullptr, loaded->getTexture() != nullptr);
        if (made->getTexture() && loaded->getTexture()) {
            EXPECT_EQ(made->getTexture()->getContentSize(), loaded->getTexture()->getContentSize());
        }
        EXPECT_EQ(made->getLayout().size, loaded->getLayout().size);
        // This has to stop the test when the counts differ, because the loop below indexes both
        // lists with the count of one of them.
        ASSERT_EQ(made->getLayout().lines.size(), loaded->getLayout().lines.size());
        for (size_t i = 0; i < made->getLayout().lines.size(); ++i) {
            EXPECT_EQ(made->getLayout().lines[i].text, loaded->getLayout().lines[i].text);
            EXPECT_FLOAT_EQ(made->getLayout().lines[i].x, loaded->getLayout().lines[i].x);
            EXPECT_FLOAT_EQ(made->getLayout().lines[i].top, loaded->getLayout().lines[i].top);
        }
        EXPECT_EQ(made->getAnchorPointInPoints(), loaded->getAnchorPointInPoints());
        // The loaded label goes on changing its picture as any other.
        loaded->setString("changed");
        // Both labels get a new text after loading. The loaded one must now renew its picture at
        // once, or its size would stay that of the document's text.
        made->setString("changed");
        EXPECT_EQ(made->getContentSize(), loaded->getContentSize());
    }
    // A label the stock loader makes outside a read is a whole label too.
    auto* alone = dynamic_cast<Label*>(LabelLoader::create()->createNode(nullptr, nullptr));
    ASSERT_NE(nullptr, alone);
    alone->setString("changed");
    Label* made = Label::create();
    made->setString("changed");
    EXPECT_EQ(made->getContentSize(), alone->getContentSize());
    // Keeps the comparison above from passing merely because both labels are empty.
    EXPECT_NE(Size(), alone->getContentSize());
}

}  // namespace

namespace {

// Property lookups answer what the JSON library's own lookup answers, for objects small enough to
// be listed and for larger ones, for keys that share a first byte and a length, the empty key and
// a key that only starts like a member (one with a NUL inside).
TEST(LayoutPropertiesTest, LookupsAgreeWithTheLibrarysOwn) {
    std::vector<std::string> texts = {R"({"size": 1, "skew": 2, "scale": 3, "": 4})", "{}"};
    // The members are numbered from 0, so 11 of them end at key10, 12 at key11 and 20 at key19.
    // That makes key11 present in some texts and absent in others, while key20 is in none.
    for (int members : {11, 12, 20}) {  // with the NUL key below: 12, 13 and 21 members
        std::string text = "{";
        for (int i = 0; i < members; ++i)
            text += (i ? ", \"key" : "\"key") + std::to_string(i) + "\": " + std::to_string(i);
        texts.push_back(text + "}");
    }
    // The near misses matter most: "siz" and "sizes" differ from "size" only in length, and "kex1"
    // shares the first byte and length of "key0" but is not a member.
    const char* keys[] = {"size", "skew", "scale", "",      "a",     "sizes", "siz",
                          "s",    "key0", "key10", "key11", "key19", "key20", "kex1"};
    for (const std::string& text : texts) {
        json_error_t error;
        json_t* doc = json_loads(text.c_str(), 0, &error);
        ASSERT_NE(doc, nullptr) << text;
        // The length 3 is passed explicitly because the key contains a NUL and would otherwise end
        // after "a". A lookup of "a" must therefore find nothing.
        json_object_setn_new(doc, "a\0b", 3, json_true());  // a member only "a" starts
        const LayoutProperties properties(doc);
        // The copy is queried alongside the original, so a copy that loses or mixes up its listed
        // members would be noticed.
        const LayoutProperties copy = properties;
        for (const char* key : keys) {
            SCOPED_TRACE(text + " / '" + key + "'");
            // Compares pointers, so the lookup must return the very same JSON value the library
            // returns, or null in the same cases, and not merely an equal one.
            EXPECT_EQ(properties.value(key), json_object_get(doc, key));
            EXPECT_EQ(copy.value(key), json_object_get(doc, key));
            EXPECT_EQ(properties.has(key), json_object_get(doc, key) != nullptr);
        }
        json_decref(doc);
    }
    // A value that is not an object, and properties made without any document, both have to answer
    // null like an object that lacks the key.
    json_t* notAnObject = json_integer(1);
    EXPECT_EQ(LayoutProperties(notAnObject).value("size"), nullptr);
    EXPECT_EQ(LayoutProperties().value("size"), nullptr);
    json_decref(notAnObject);
}

}  // namespace
