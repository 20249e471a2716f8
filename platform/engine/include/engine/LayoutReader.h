#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/Node.h"
#include "engine/RefPtr.h"
#include "engine/Values.h"

// The parsed document's values (the JSON library's type); only pointers cross this interface.
struct json_t;

namespace engine {

class Control;
class LayoutReader;
class MenuItem;
class NodeLoader;

// --- Interfaces a document's owner or root (or the reader's creator) implements ---

// Turns the selector names of a document into member functions of the target.
class SelectorResolver {
public:
    virtual ~SelectorResolver() = default;
    virtual MenuHandler onResolveMenuItemSelector(Object* target, const char* name) {
        (void)target;
        (void)name;
        return nullptr;
    }
    virtual ControlHandler onResolveControlSelector(Object* target, const char* name) {
        (void)target;
        (void)name;
        return nullptr;
    }
};

// Stores a node the document names in a member of the target; false refuses the node.
class MemberAssigner {
public:
    virtual ~MemberAssigner() = default;
    virtual bool onAssignMember(Object* target, const char* name, Node* node) = 0;
};

// Told when a node's subtree is complete and its own bindings are made.
class NodeLoadedListener {
public:
    virtual ~NodeLoadedListener() = default;
    virtual void onNodeLoaded(Node* node, NodeLoader* loader) = 0;
};

// Takes a node's custom values; false leaves the value to be stored on the node.
class CustomPropertyListener {
public:
    virtual ~CustomPropertyListener() = default;
    virtual bool onCustomProperty(Node* node, const char* name, const Value& value) = 0;
};

// Read access to one object of a layout document. Accessors answer false or the fallback for a
// missing key or a value of the wrong type (numbers must be finite).
class LayoutProperties {
public:
    explicit LayoutProperties(const json_t* object = nullptr) : object_(object) {}
    // A copy reads the same object (and makes its own member list when asked).
    LayoutProperties(const LayoutProperties& other) : object_(other.object_) {}
    LayoutProperties& operator=(const LayoutProperties& other) {
        object_ = other.object_;
        indexed_ = kNotIndexed;
        return *this;
    }
    bool isValid() const { return object_ != nullptr; }
    // The raw value of a key (null when absent or when this is not an object).
    const json_t* value(const char* key) const {
        // Most keys a node's loaders ask for are absent: once the members are listed, the mask
        // answers those here (a literal key's length is known when this is compiled).
        if (!key) return nullptr;
        const size_t length = std::char_traits<char>::length(key);
        if (indexed_ >= 0 && !(mask_ & keyBit(static_cast<unsigned char>(key[0]), length))) return nullptr;
        return lookUp(key, length);
    }
    bool has(const char* key) const { return value(key) != nullptr; }
    bool getString(const char* key, std::string& out) const { return stringOf(value(key), out); }
    std::string stringOr(const char* key, const std::string& fallback) const {
        std::string out;
        return stringOf(value(key), out) ? out : fallback;
    }
    bool getFloat(const char* key, float& out) const { return floatOf(value(key), out); }
    float floatOr(const char* key, float fallback) const {
        float out = fallback;
        return floatOf(value(key), out) ? out : fallback;
    }
    bool getInt(const char* key, int& out) const { return intOf(value(key), out); }
    bool getBool(const char* key, bool& out) const { return boolOf(value(key), out); }
    // Arrays of numbers: [x, y], [w, h], [x, y, w, h], [r, g, b] or [r, g, b, a].
    bool getNumbers(const char* key, float* out, size_t count) const { return numbersOf(value(key), out, count); }
    bool getPoint(const char* key, Point& out) const {
        float v[2];
        if (!numbersOf(value(key), v, 2)) return false;
        out = Point(v[0], v[1]);
        return true;
    }
    bool getSize(const char* key, Size& out) const {
        float v[2];
        if (!numbersOf(value(key), v, 2) || v[0] < 0 || v[1] < 0) return false;
        out = Size(v[0], v[1]);
        return true;
    }
    bool getRect(const char* key, Rect& out) const {
        float v[4];
        if (!numbersOf(value(key), v, 4)) return false;
        out = Rect(v[0], v[1], v[2], v[3]);
        return true;
    }
    // Components 0-255; an alpha is optional.
    bool getColor(const char* key, Color3B& out, GLubyte* alpha = nullptr) const {
        return colorOf(value(key), out, alpha);
    }
    // Components 0-1.
    bool getColor4F(const char* key, Color4F& out) const {
        float c[4];
        if (!numbersOf(value(key), c, 4)) return false;
        out = Color4F(c[0], c[1], c[2], c[3]);
        return true;
    }
    // A nested object (invalid when absent).
    LayoutProperties object(const char* key) const { return LayoutProperties(objectOf(value(key))); }
    const json_t* raw() const { return object_; }

private:
    // A node's loaders ask its object for twenty and more keys, most of them absent, and an
    // object of a document has a handful of members: they are listed once, on the first
    // question, with a mask of (first byte, length) that answers most absent keys at once.
    // Objects with more members than the list holds are asked through the library.
    struct Member {
        const char* key;
        size_t length;
        const json_t* value;
    };
    static constexpr int kNotIndexed = -1;
    static constexpr int kTooMany = -2;
    static constexpr int kListed = 12;
    static uint64_t keyBit(unsigned char first, size_t length) { return uint64_t(1) << ((first * 7u + length) % 64u); }
    void listMembers() const;
    const json_t* lookUp(const char* key, size_t length) const;
    // What the accessors make of a value (false for null or a value of the wrong type).
    static bool stringOf(const json_t* v, std::string& out);
    static bool floatOf(const json_t* v, float& out);
    static bool intOf(const json_t* v, int& out);
    static bool boolOf(const json_t* v, bool& out);
    static bool numbersOf(const json_t* v, float* out, size_t count);
    static bool colorOf(const json_t* v, Color3B& out, GLubyte* alpha);
    static const json_t* objectOf(const json_t* v);  // v when it is an object, else null

    const json_t* object_;
    mutable int indexed_ = kNotIndexed;  // the count listed, or one of the two above
    mutable uint64_t mask_ = 0;
    mutable Member members_[kListed];
};

// Makes the nodes of one class and applies that class's properties. A game loader overrides only
// createNode (construct, the base kind's init, autorelease; null when the init fails) and
// inherits the property handling of its base kind.
class NodeLoader : public Object {
public:
    static NodeLoader* create();

    // Makes an empty node (a plain Node here).
    virtual Node* createNode(Node* parent, LayoutReader* reader);
    // The base properties every class has (tag, position, anchor, scale, colour, ...); overrides
    // call this first, then read their own keys.
    virtual void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader);

protected:
    // new T, init(), autoreleased; null (and the object destroyed) when init fails.
    template <class T>
    static T* construct() {
        T* node = new T();
        if (node->init()) {
            node->autorelease();
            return node;
        }
        delete node;
        return nullptr;
    }
};

class LayerLoader : public NodeLoader {
public:
    static LayerLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
};

// "frame" (after "sheet" is loaded) or "file", "flipX", "flipY", "blend".
class SpriteLoader : public NodeLoader {
public:
    static SpriteLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

// The stock loaders of newDefaultLibrary().
class ColorLayerLoader : public LayerLoader {
public:
    static ColorLayerLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class Scale9SpriteLoader : public NodeLoader {
public:
    static Scale9SpriteLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class LabelLoader : public NodeLoader {
public:
    static LabelLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class BitmapLabelLoader : public NodeLoader {
public:
    static BitmapLabelLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class MenuLoader : public LayerLoader {
public:
    static MenuLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class MenuItemImageLoader : public NodeLoader {
public:
    static MenuItemImageLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class MenuItemSpriteLoader : public NodeLoader {
public:
    static MenuItemSpriteLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class ControlButtonLoader : public NodeLoader {
public:
    static ControlButtonLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class ScrollViewLoader : public LayerLoader {
public:
    static ScrollViewLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

class ParticleSystemLoader : public NodeLoader {
public:
    static ParticleSystemLoader* create();
    Node* createNode(Node* parent, LayoutReader* reader) override;
    void applyProperties(Node* node, Node* parent, const LayoutProperties& properties, LayoutReader* reader) override;
};

// Loaders by class name. The library holds one reference to each loader.
class NodeLoaderLibrary : public Object {
public:
    // An empty library (autoreleased).
    static NodeLoaderLibrary* create();
    // A library with the stock loaders: "Node", "Layer", "ColorLayer", "Sprite", "Scale9Sprite",
    // "Label", "BitmapLabel", "Menu", "MenuItemImage", "MenuItemSprite", "ControlButton",
    // "ScrollView", "ParticleSystem" (autoreleased).
    static NodeLoaderLibrary* newDefaultLibrary();
    ~NodeLoaderLibrary() override;

    void registerDefaultNodeLoaders();
    // Replaces a loader of the same name.
    void registerNodeLoader(const std::string& className, NodeLoader* loader);
    void unregisterNodeLoader(const std::string& className);
    // The loader or null.
    NodeLoader* getNodeLoader(const std::string& className) const;
    size_t size() const { return loaders_.size(); }

private:
    NodeLoaderLibrary() = default;
    std::unordered_map<std::string, RefPtr<NodeLoader>> loaders_;
};

// Reads layout documents (JSON, format "bingo-layout", version 1; see platform/engine/LAYOUT.md)
// into node trees. Per node, depth first: the loader of its "class" makes it (an unknown class,
// or a loader whose node fails to initialise, skips that node and its subtree with one log
// line); the base and class properties are applied (a missing sprite frame or file leaves the
// property unset and is logged once per name); selectors are bound; the children are made and
// added in order; the member is assigned; the custom values are handed over; and the node (and
// the reader's own listener) is told it is loaded, so the root is told last. Selector and member
// targets are the document's root or the reader's owner; the resolver or assigner is the
// reader's own when it has one, else the target when it implements the interface.
class LayoutReader : public Object {
public:
    static constexpr int kMaxDepth = 64;

    explicit LayoutReader(NodeLoaderLibrary* library, MemberAssigner* assigner = nullptr,
                          SelectorResolver* resolver = nullptr, NodeLoadedListener* listener = nullptr);
    ~LayoutReader() override;

    // The root (autoreleased), or null for a file that is missing, not JSON, or not a version 1
    // layout document, and for a root that cannot be made. Reading a file twice gives two
    // independent trees.
    Node* readFile(const std::string& path, Object* owner = nullptr);
    // The same for a document already in memory.
    Node* readData(const std::string& document, Object* owner = nullptr);

    // The scale s for "scaled" units and "scaleWithResolution" (1 by default, and again after
    // Lifecycle::shutdown).
    static void setResolutionScale(float scale);
    static float getResolutionScale();

    NodeLoaderLibrary* getLibrary() const { return library_; }
    // During a read: the reader's owner and the document's root (null before it exists).
    Object* getOwner() const { return owner_; }
    Node* getRoot() const { return root_; }
    // Logs "<what> '<name>'" once per name and read (missing frames, files and fonts).
    void reportMissing(const std::string& what, const std::string& name);

private:
    // The node with one reference for the caller, or null.
    RefPtr<Node> readNode(const json_t* object, Node* parent, int depth);
    void bindSelectors(Node* node, const LayoutProperties& properties);
    Object* targetFor(const std::string& which) const;
    void assignMember(Node* node, const LayoutProperties& member);
    void applyCustom(Node* node, const LayoutProperties& custom);

    RefPtr<NodeLoaderLibrary> library_;
    MemberAssigner* assigner_;
    SelectorResolver* resolver_;
    NodeLoadedListener* listener_;
    RefPtr<Object> owner_;  // during a read
    RefPtr<Node> root_;     // during a read, once made
    std::set<std::string> reported_;
};

}  // namespace engine
