/*
 * Turns a JSON layout document into a tree of nodes. readFile() fetches the text and hands it to
 * readData(), which checks the header and lets readNode() walk the objects recursively: a loader
 * picked by class name makes the node and applies its properties, then selectors, children, member
 * and custom values follow. LayoutProperties reads typed values out of a JSON object and borrows
 * its pointers, so the parsed document must outlive the walk. owner_, root_ and reported_ hold the
 * state of the current read. A node that cannot be made is logged and skipped while its siblings
 * are still built.
 */
#include "engine/LayoutReader.h"

#include <jansson.h>

#include <cmath>
#include <cstring>

#include "CachedCast.h"
#include "LayoutSupport.h"
#include "ResourceCaches.h"
#include "engine/Array.h"
#include "engine/Control.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/MenuItem.h"
#include "engine/Singleton.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture.h"
#include "engine/standin/Create.h"
#include "engine/standin/Log.h"

namespace engine {

namespace {

// Process-wide reader settings, back to their defaults after a shutdown.
struct ReaderSettings {
    // Factor for sizes given in the "scaled" unit.
    float resolutionScale = 1;
};
Singleton<ReaderSettings> gSettings("LayoutReader settings");

// Gives null for a null or non-object parent too, so a caller needs to test the result alone.
const json_t* member(const json_t* object, const char* key) {
    return object && json_is_object(object) ? json_object_get(object, key) : nullptr;
}

// Rejects infinities, NaN and magnitudes from 1e9 up. out may already hold the rejected number,
// which is why callers pass a local and copy it on success.
bool finiteNumber(const json_t* value, double& out) {
    if (!value || !json_is_number(value)) return false;
    out = json_number_value(value);
    return std::isfinite(out) && std::fabs(out) < 1e9;
}

struct EventName {
    const char* name;
    unsigned event;
};
// Event names as documents spell them; a name not listed here gives flag 0 and is not bound.
const EventName kEvents[] = {{"touchDown", ControlEvent::TouchDown},
                             {"touchDragInside", ControlEvent::TouchDragInside},
                             {"touchDragOutside", ControlEvent::TouchDragOutside},
                             {"touchDragEnter", ControlEvent::TouchDragEnter},
                             {"touchDragExit", ControlEvent::TouchDragExit},
                             {"touchUpInside", ControlEvent::TouchUpInside},
                             {"touchUpOutside", ControlEvent::TouchUpOutside},
                             {"touchCancel", ControlEvent::TouchCancel},
                             {"valueChanged", ControlEvent::ValueChanged}};

}  // namespace

// --- LayoutProperties ---

void LayoutProperties::listMembers() const {
    // The first lookup takes a flat list of the object's members, so that later ones scan an
    // array. Setting the count to 0 also marks the listing as done, even for something that is no
    // object; lookups then find nothing.
    indexed_ = 0;
    mask_ = 0;
    if (!object_ || !json_is_object(object_)) return;
    json_t* object = const_cast<json_t*>(object_);
    for (void* it = json_object_iter(object); it; it = json_object_iter_next(object, it)) {
        // Tested before storing, so exactly kListed members still fit; one more switches lookUp()
        // to Jansson's own search.
        if (indexed_ == kListed) {
            indexed_ = kTooMany;
            return;
        }
        const char* key = json_object_iter_key(it);
        const size_t length = json_object_iter_key_len(it);
        // Key and value are borrowed from the document, not copied, and die with it.
        members_[indexed_++] = Member{key, length, json_object_iter_value(it)};
        mask_ |= keyBit(static_cast<unsigned char>(key[0]), length);
    }
}

// Absent keys are the quick case: a clear bit in the mask proves absence without a scan, while a
// set bit may belong to another key with the same bit and needs the comparison below.
const json_t* LayoutProperties::lookUp(const char* key, size_t length) const {
    if (!object_) return nullptr;
    if (indexed_ == kNotIndexed) listMembers();
    if (indexed_ == kTooMany) return json_object_get(object_, key);
    if (!(mask_ & keyBit(static_cast<unsigned char>(key[0]), length))) return nullptr;
    for (int i = 0; i < indexed_; ++i) {
        const Member& m = members_[i];
        if (m.length == length && m.key[0] == key[0] && std::memcmp(m.key, key, length) == 0) return m.value;
    }
    return nullptr;
}

// Like the single-value converters below, fails on a missing or wrongly typed value and then
// leaves out alone, so a caller can preset a default.
bool LayoutProperties::stringOf(const json_t* v, std::string& out) {
    if (!v || !json_is_string(v)) return false;
    out.assign(json_string_value(v), json_string_length(v));
    return true;
}

bool LayoutProperties::floatOf(const json_t* v, float& out) {
    double d = 0;
    if (!finiteNumber(v, d)) return false;
    out = static_cast<float>(d);
    return true;
}

// Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2.
bool LayoutProperties::intOf(const json_t* v, int& out) {
    double d = 0;
    if (!finiteNumber(v, d) || d > 2147483647.0 || d < -2147483648.0) return false;
    out = static_cast<int>(d);
    return true;
}

bool LayoutProperties::boolOf(const json_t* v, bool& out) {
    if (!v || !json_is_boolean(v)) return false;
    out = json_is_true(v);
    return true;
}

// Needs exactly count numbers. out is filled along the way: [1, 2, "x"] with count 3 fails after
// writing the first two.
bool LayoutProperties::numbersOf(const json_t* v, float* out, size_t count) {
    if (!v || !json_is_array(v) || json_array_size(v) != count) return false;
    for (size_t i = 0; i < count; ++i) {
        double d = 0;
        if (!finiteNumber(json_array_get(v, i), d)) return false;
        out[i] = static_cast<float>(d);
    }
    return true;
}

// Takes three or four numbers; alpha is written only when the fourth is there, so the caller's
// preset survives a plain RGB value.
bool LayoutProperties::colorOf(const json_t* v, Color3B& out, GLubyte* alpha) {
    if (!v || !json_is_array(v)) return false;
    const size_t n = json_array_size(v);
    if (n != 3 && n != 4) return false;
    float c[4] = {255, 255, 255, 255};
    if (!numbersOf(v, c, n)) return false;
    // Clamped before the cast, because converting a float outside the byte range is undefined: 300
    // gives 255, -5 gives 0, 127.9 gives 127.
    auto byte = [](float f) { return static_cast<GLubyte>(std::max(0.0f, std::min(255.0f, f))); };
    out = Color3B(byte(c[0]), byte(c[1]), byte(c[2]));
    if (alpha && n == 4) *alpha = byte(c[3]);
    return true;
}

const json_t* LayoutProperties::objectOf(const json_t* v) { return v && json_is_object(v) ? v : nullptr; }

// --- Support for the loaders ---

namespace detail {

Size referenceSize(Node* parent) { return parent ? parent->getContentSize() : Director::getInstance()->getWinSize(); }

// A percent size of 50 by 25 under a 200 by 100 parent gives 100 by 25. An unknown unit is taken
// as points, and out is written only on success.
bool readLayoutSize(const LayoutProperties& properties, const char* key, Node* parent, Size& out) {
    Size size;
    if (!properties.getSize(key, size)) return false;
    const std::string unit = properties.stringOr("sizeUnit", "points");
    if (unit == "scaled") {
        size = size * LayoutReader::getResolutionScale();
    } else if (unit == "percent") {
        const Size ref = referenceSize(parent);
        size = Size(ref.width * size.width / 100, ref.height * size.height / 100);
    }
    out = size;
    return true;
}

SpriteFrame* readLayoutPicture(const LayoutProperties& picture, LayoutReader* reader) {
    if (!picture.isValid()) return nullptr;
    // Names are only looked up here: the same three strings serve every picture of the thread.
    thread_local std::string sheet, frameName, file;
    // The sheet goes first, since the frame is then looked up by name in the same cache.
    if (picture.getString("sheet", sheet) && !sheet.empty())
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    // A frame name settles the matter: when it is not found, "file" is not tried.
    if (picture.getString("frame", frameName)) {
        SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
        if (!frame) reader->reportMissing("sprite frame", frameName);
        return frame;
    }
    if (picture.getString("file", file)) {
        Texture* texture = TextureCache::getInstance()->addImage(file);
        if (!texture) {
            reader->reportMissing("image", file);
            return nullptr;
        }
        return SpriteFrame::createWithTexture(texture, Rect(Point(), texture->getContentSize()));
    }
    return nullptr;
}

}  // namespace detail

// --- NodeLoaderLibrary ---

NodeLoaderLibrary* NodeLoaderLibrary::create() { return createAutoreleased(new NodeLoaderLibrary(), true); }

// The library comes from create() and so is autoreleased: a caller that keeps it must retain it.
NodeLoaderLibrary* NodeLoaderLibrary::newDefaultLibrary() {
    NodeLoaderLibrary* library = create();
    library->registerDefaultNodeLoaders();
    return library;
}

NodeLoaderLibrary::~NodeLoaderLibrary() = default;

// The names are what a document gives as "class"; readNode() skips a node whose class has no
// loader, together with its children.
void NodeLoaderLibrary::registerDefaultNodeLoaders() {
    registerNodeLoader("Node", NodeLoader::create());
    registerNodeLoader("Layer", LayerLoader::create());
    registerNodeLoader("ColorLayer", ColorLayerLoader::create());
    registerNodeLoader("Sprite", SpriteLoader::create());
    registerNodeLoader("Scale9Sprite", Scale9SpriteLoader::create());
    registerNodeLoader("Label", LabelLoader::create());
    registerNodeLoader("BitmapLabel", BitmapLabelLoader::create());
    registerNodeLoader("Menu", MenuLoader::create());
    registerNodeLoader("MenuItemImage", MenuItemImageLoader::create());
    registerNodeLoader("MenuItemSprite", MenuItemSpriteLoader::create());
    registerNodeLoader("ControlButton", ControlButtonLoader::create());
    registerNodeLoader("ScrollView", ScrollViewLoader::create());
    registerNodeLoader("ParticleSystem", ParticleSystemLoader::create());
}

// A second registration under a name replaces the first. A null loader is ignored, so removing one
// takes unregisterNodeLoader().
void NodeLoaderLibrary::registerNodeLoader(const std::string& className, NodeLoader* loader) {
    if (loader && !className.empty()) loaders_[className] = loader;
}

void NodeLoaderLibrary::unregisterNodeLoader(const std::string& className) { loaders_.erase(className); }

NodeLoader* NodeLoaderLibrary::getNodeLoader(const std::string& className) const {
    auto found = loaders_.find(className);
    return found == loaders_.end() ? nullptr : found->second;
}

// --- LayoutReader ---

LayoutReader::LayoutReader(NodeLoaderLibrary* library, MemberAssigner* assigner, SelectorResolver* resolver,
                           NodeLoadedListener* listener)
    : library_(library), assigner_(assigner), resolver_(resolver), listener_(listener) {}

LayoutReader::~LayoutReader() = default;

// Zero, negative, infinite and NaN scales become 1; NaN fails the comparison with 0.
void LayoutReader::setResolutionScale(float scale) {
    gSettings.get()->resolutionScale = scale > 0 && std::isfinite(scale) ? scale : 1;
}
float LayoutReader::getResolutionScale() { return gSettings.get()->resolutionScale; }

// The set is emptied at the start of a read, so a picture missing from fifty nodes is logged once
// per read. The line break keeps kind and name apart in the key.
void LayoutReader::reportMissing(const std::string& what, const std::string& name) {
    if (reported_.insert(what + "\n" + name).second)
        logLine(LogLevel::Warning, "LayoutReader: no " + what + " '" + name + "'; the property is left unset");
}

namespace {

// The text of a document is only needed until it is parsed, so one buffer per thread serves every
// read: a read allocates nothing for the text (a large allocation is also where the allocator
// sorts out all the small blocks a torn-down screen left behind). A read that starts while
// another one's text is still in use (a loader reading a document of its own) takes a buffer of
// its own; a buffer grown past kKeptCapacity is given back after the read.
struct DocumentBuffer {
    static constexpr size_t kKeptCapacity = 1024 * 1024;
    std::string text;
    bool inUse = false;
};
thread_local DocumentBuffer tDocument;

}  // namespace

Node* LayoutReader::readFile(const std::string& path, Object* owner) {
    EngineFileUtils::ResolutionScope resolveOnce;
    std::string own;
    const bool shared = !tDocument.inUse;
    std::string& document = shared ? tDocument.text : own;
    // A failure here returns before the flag is set, so there is nothing to release.
    if (!detail::readResourceFile(path, document, detail::kMaxDocumentSize)) {
        logLine(LogLevel::Warning, "LayoutReader: cannot read '" + path + "'");
        return nullptr;
    }
    Node* root = nullptr;
    {
        tDocument.inUse = true;
        // A destructor does this so that it also runs when readData() throws. A nested read must
        // not clear the flag, which belongs to the outer one.
        struct Release {
            bool shared;
            ~Release() {
                if (!shared) return;
                tDocument.inUse = false;
                // Swapping with an empty string gives the memory back; clear() would keep the
                // capacity.
                if (tDocument.text.capacity() > DocumentBuffer::kKeptCapacity) std::string().swap(tDocument.text);
            }
        } release{shared};
        root = readData(document, owner);
    }
    if (!root) logLine(LogLevel::Warning, "LayoutReader: '" + path + "' gave no node");
    return root;
}

Node* LayoutReader::readData(const std::string& document, Object* owner) {
    json_error_t error;
    // A key given twice in one object makes the parse fail instead of letting the last one win.
    json_t* doc = json_loadb(document.data(), document.size(), JSON_REJECT_DUPLICATES, &error);
    if (!doc) {
        log(LogLevel::Warning, "LayoutReader: not JSON (line %d: %s)", error.line, error.text);
        return nullptr;
    }
    // A document that is no object gives properties without values, and the header test then
    // refuses it.
    LayoutProperties top(json_is_object(doc) ? doc : nullptr);
    int version = 0;
    const json_t* rootObject = member(doc, "root");
    if (top.stringOr("format", "") != "bingo-layout" || !top.getInt("version", version) || version != 1 ||
        !rootObject || !json_is_object(rootObject)) {
        log(LogLevel::Warning, "LayoutReader: not a version 1 layout document");
        json_decref(doc);
        return nullptr;
    }
    if (top.has("timelines")) log(LogLevel::Info, "LayoutReader: timelines are not supported; read without them");

    if (!library_) {
        json_decref(doc);
        return nullptr;
    }
    // Keep everything this read refers to alive for its whole length; every resource name is
    // resolved once for the whole read.
    KeepAlive self(this);
    EngineFileUtils::ResolutionScope resolveOnce;
    RefPtr<NodeLoaderLibrary> library = library_;
    // Set before the walk, as targetFor() reads owner_ while nodes are being bound; root_ is
    // filled by the first node made.
    owner_ = owner;
    root_ = nullptr;
    reported_.clear();

    // readNode hands back one reference, which goes to the pool.
    Node* root = readNode(rootObject, nullptr, 0).detach();
    if (root) root->autorelease();
    root_ = nullptr;
    owner_ = nullptr;
    // Released after the walk: the properties, keys and child objects used there point into the
    // document.
    json_decref(doc);
    return root;
}

// Returns a finished but unattached node, which the caller adds to its parent. Null means the node
// was skipped together with its children.
RefPtr<Node> LayoutReader::readNode(const json_t* object, Node* parent, int depth) {
    LayoutProperties properties(object);
    std::string className;
    if (!properties.getString("class", className)) {
        log(LogLevel::Warning, "LayoutReader: a node without a class is skipped");
        return nullptr;
    }
    // The root is depth 0, so kMaxDepth levels are read; the limit bounds the recursion.
    if (depth >= kMaxDepth) {
        logLine(LogLevel::Warning, "LayoutReader: '" + className + "' is nested too deeply; skipped");
        return nullptr;
    }
    // Holding a reference keeps the loader usable even if a callback unregisters it meanwhile.
    RefPtr<NodeLoader> loader = library_->getNodeLoader(className);
    if (!loader) {
        logLine(LogLevel::Warning, "LayoutReader: no loader for class '" + className + "'; that part is skipped");
        return nullptr;
    }
    RefPtr<Node> node = loader->createNode(parent, this);  // ours until the node is complete
    if (!node) {
        logLine(LogLevel::Warning, "LayoutReader: '" + className + "' could not be made; that part is skipped");
        return nullptr;
    }
    // The first node made is the root, because a parent is created before its children are read.
    // Set this early so that the root's own bindings can already target it.
    if (!root_) root_ = node;

    loader->applyProperties(node, parent, properties, this);
    // An explicit size wins over the one a picture or a text gave the node.
    Size size;
    if (detail::readLayoutSize(properties, "size", parent, size)) node->setContentSize(size);
    bindSelectors(node, properties);

    const json_t* children = properties.value("children");
    if (children && json_is_array(children)) {
        // Added to the present count because the loader may have given the node children of its
        // own.
        node->getChildren()->reserve(node->getChildrenCount() + static_cast<unsigned>(json_array_size(children)));
        for (size_t i = 0; i < json_array_size(children); ++i) {
            const json_t* childObject = json_array_get(children, i);
            if (!json_is_object(childObject)) continue;
            // The child sees its parent with the explicit size already set, which percentages
            // need, but is attached only once it is complete.
            RefPtr<Node> child = readNode(childObject, node, depth + 1);
            if (!child) continue;
            // Read back and passed on so that addChild() keeps the order and tag the child's
            // properties gave it.
            int z = child->getZOrder(), tag = child->getTag();
            node->addChild(child, z, tag);
        }
    }

    // Comes after the children, so that the assigned node already has its subtree.
    assignMember(node, properties.object("member"));
    applyCustom(node, properties.object("custom"));

    // Children report before their parent, since their readNode() has returned by now. The node
    // itself hears first, then the reader's listener, unless both are the same object.
    auto* own = detail::cachedCast<NodeLoadedListener>(node.get());
    if (own) own->onNodeLoaded(node, loader);
    if (listener_ && listener_ != own) listener_->onNodeLoaded(node, loader);
    return node;  // the caller takes over our reference
}

// An empty name means the root; an unknown one gives null, which leaves the binding undone.
Object* LayoutReader::targetFor(const std::string& which) const {
    if (which == "owner") return owner_;
    if (which.empty() || which == "root") return root_;
    return nullptr;
}

void LayoutReader::bindSelectors(Node* node, const LayoutProperties& properties) {
    // Most nodes bind nothing: the document is asked before the node's type.
    const LayoutProperties binding = properties.object("selector");
    auto* item = binding.isValid() ? dynamic_cast<MenuItem*>(node) : nullptr;
    if (item) {
        std::string name;
        if (binding.getString("name", name) && !name.empty()) {
            Object* target = targetFor(binding.stringOr("target", "root"));
            // A resolver given to the reader wins; without one, the target is asked if it can
            // resolve names itself.
            SelectorResolver* resolver = resolver_ ? resolver_ : dynamic_cast<SelectorResolver*>(target);
            MenuHandler handler =
                target && resolver ? resolver->onResolveMenuItemSelector(target, name.c_str()) : nullptr;
            if (handler)
                item->setTarget(target, handler);
            else
                logLine(LogLevel::Debug, "LayoutReader: menu selector '" + name + "' not bound");
        }
    }
    const json_t* selectors = properties.value("selectors");
    if (!selectors || !json_is_array(selectors)) return;
    auto* control = dynamic_cast<Control*>(node);
    if (!control) return;
    for (size_t i = 0; i < json_array_size(selectors); ++i) {
        // An entry that is no object becomes empty properties and is dropped by the name test
        // below.
        LayoutProperties entry(json_is_object(json_array_get(selectors, i)) ? json_array_get(selectors, i) : nullptr);
        std::string name, event;
        if (!entry.getString("name", name) || name.empty() || !entry.getString("event", event)) continue;
        unsigned flag = 0;
        // flag stays 0 for an unknown event name, and the resolver is then not asked.
        for (const EventName& e : kEvents)
            if (event == e.name) flag = e.event;
        Object* target = targetFor(entry.stringOr("target", "root"));
        SelectorResolver* resolver = resolver_ ? resolver_ : dynamic_cast<SelectorResolver*>(target);
        ControlHandler handler =
            flag && target && resolver ? resolver->onResolveControlSelector(target, name.c_str()) : nullptr;
        if (handler)
            control->addTargetWithActionForControlEvents(target, handler, flag);
        else
            logLine(LogLevel::Debug, "LayoutReader: control selector '" + name + "' not bound");
    }
}

// Makes the same choice as for selectors: the reader's assigner first, else the target itself. A
// refusal, like a missing target, costs a warning; the node stays in the tree.
void LayoutReader::assignMember(Node* node, const LayoutProperties& binding) {
    std::string name;
    if (!binding.isValid() || !binding.getString("name", name) || name.empty()) return;
    Object* target = targetFor(binding.stringOr("target", "root"));
    MemberAssigner* assigner = assigner_ ? assigner_ : dynamic_cast<MemberAssigner*>(target);
    if (!target || !assigner || !assigner->onAssignMember(target, name.c_str(), node))
        logLine(LogLevel::Warning, "LayoutReader: member '" + name + "' left unbound");
}

// Passes scalar values to the node. Numbers arrive as double, so 3 becomes 3.0; null, arrays and
// objects are skipped.
void LayoutReader::applyCustom(Node* node, const LayoutProperties& custom) {
    if (!custom.isValid()) return;
    auto* listener = dynamic_cast<CustomPropertyListener*>(node);
    const char* key = nullptr;
    json_t* value = nullptr;
    json_object_foreach(const_cast<json_t*>(custom.raw()), key, value) {
        Value v;
        if (json_is_boolean(value))
            v = Value(static_cast<bool>(json_is_true(value)));
        else if (json_is_number(value))
            v = Value(json_number_value(value));
        else if (json_is_string(value))
            v = Value(std::string(json_string_value(value), json_string_length(value)));
        else
            continue;
        // The node's listener may take the value by returning true; otherwise it is stored on the
        // node under its key.
        if (!listener || !listener->onCustomProperty(node, key, v)) node->setLayoutProperty(key, v);
    }
}

}  // namespace engine
