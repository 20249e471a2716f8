/*
 * Loads an XML document into memory, answers typed reads from it and writes it back when it has
 * changed. Each accepted load ends in replaceDocument, which frees the old tree, sets the dirty
 * mark and rebuilds the name index used for root lookups. Scalar getters go through valueText and
 * textOf; typed setters encode to text and go through setValueForKey, which edits the tree and
 * marks it dirty for flush or the destructor to save. Replacing the whole file takes another path:
 * the new text is parsed first, then written, then adopted.
 */
#include "Data/DataStorage.h"

#include "App/Create.h"

#include <libxml/chvalid.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlstring.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "App/AppLog.h"
#include "engine/FileUtils.h"
#include "engine/Values.h"
#include "foundation/AtomicFile.h"

namespace {

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Keys become element names; anything else would make the saved file unreadable from there on.
bool isElementName(const char* key) { return key && *key && xmlValidateName(xml(key), 0) == 0; }

// UTF-8 made only of characters that XML 1.0 can carry.
bool isXmlText(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    size_t left = std::strlen(text);
    while (left > 0) {
        // length goes in as the bytes available, at most 4 for one character, and comes back as
        // the bytes used, 2 for "é". A sequence cut off by the end of the text is an error, so p
        // never runs past the terminator.
        int length = left > 4 ? 4 : static_cast<int>(left);
        int c = xmlGetUTF8Char(p, &length);
        if (c < 0 || length <= 0 || !xmlIsCharQ(c)) return false;
        p += length;
        left -= static_cast<size_t>(length);
    }
    return true;
}

xmlDocPtr parseWith(const std::string& text, const char* url, int options) {
    xmlDocPtr doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), url, "UTF-8", options);
    // Recover mode can hand back a document with no root element; that counts as a failed parse,
    // so callers can rely on a root.
    if (doc && !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

// Strict, or in recover mode when `recover` is given: then *recover tells whether the text needed
// it (the document is not what the text says).
xmlDocPtr parse(const std::string& text, const char* url, bool* recover = nullptr) {
    // xmlReadMemory takes the size as an int, hence the upper bound. This return leaves *recover
    // untouched, so the caller's initial value stands.
    if (text.empty() || text.size() >= static_cast<size_t>(INT_MAX)) return nullptr;
    // Small text nodes (most values) are kept inside their nodes: fewer allocations.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_COMPACT;
    xmlDocPtr doc = parseWith(text, url, options);
    if (recover) {
        *recover = !doc;
        // Only a caller that passed recover gets this second, lenient pass; the others get null
        // for malformed text.
        if (!doc) doc = parseWith(text, url, options | XML_PARSE_RECOVER);
    }
    return doc;
}

xmlDocPtr newDocument() {
    xmlDocPtr doc = xmlNewDoc(xml("1.0"));
    if (!doc) return nullptr;
    xmlNodePtr root = xmlNewNode(nullptr, xml(DataStorage::kRootName));
    if (!root) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    xmlDocSetRootElement(doc, root);
    return doc;
}

bool save(xmlDocPtr doc, const std::string& path) {
    xmlChar* bytes = nullptr;
    int size = 0;
    // Format 1 indents the output, so a file read back can have whitespace text nodes between its
    // elements. That is why the loops over children test the node type.
    xmlDocDumpFormatMemoryEnc(doc, &bytes, &size, "UTF-8", 1);
    if (!bytes) return false;
    bool ok = foundation::AtomicFile::write(path, bytes, static_cast<size_t>(size));
    xmlFree(bytes);
    return ok;
}

// The element's text content, null when it has none. The common case, a value, is its one text
// node, read in place; any other content is gathered into scratch.
const char* textOf(xmlNodePtr node, std::string& scratch) {
    const xmlNode* only = node->children;
    if (only && only == node->last && only->type == XML_TEXT_NODE) {
        // Points into the tree: the result holds only until this node's content changes or the
        // document is freed. Empty text counts as none.
        const auto* text = reinterpret_cast<const char*>(only->content);
        return text && *text ? text : nullptr;
    }
    xmlChar* content = xmlNodeGetContent(node);
    if (!content) return nullptr;
    scratch.assign(reinterpret_cast<const char*>(content));
    xmlFree(content);
    return scratch.empty() ? nullptr : scratch.c_str();
}

// FNV-1a: the keys are short names that differ in a few characters.
size_t hashName(std::string_view name) {
    uint64_t h = 14695981039346656037ull;
    // The cast keeps bytes above 127 from being sign-extended before the XOR.
    for (const char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The index masks off all but the low bits, so higher bits are folded into them first.
    return static_cast<size_t>(h ^ (h >> 29));
}

}  // namespace

DataStorage* DataStorage::create(const char* name, MissingFile missing) {
    return created(new DataStorage(), &DataStorage::initWithFile, name, missing);
}

DataStorage::~DataStorage() {
    if (doc_) {
        // Has to come before the free, since flush serialises doc_. A store without a path is
        // dropped unsaved, as flush refuses an empty path.
        if (dirty_) flush();
        xmlFreeDoc(doc_);
    }
}

// The old tree is freed without a flush, so values not yet saved are lost. A null document is
// never dirty, as there is nothing to write.
void DataStorage::replaceDocument(_xmlDoc* doc, bool dirty) {
    if (doc_ && doc_ != doc) xmlFreeDoc(doc_);
    doc_ = doc;
    dirty_ = doc && dirty;
    // The slots' names and nodes point into the old tree, so they must go with it.
    index_.clear();
    indexed_ = 0;
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) return;
    size_t elements = 0;
    for (xmlNodePtr node = root->children; node; node = node->next) elements += node->type == XML_ELEMENT_NODE;
    // Finds the smallest power of two, from 16 up, that is at least twice the element count: 20
    // elements need 40 slots and get 64. addIndexed therefore never has to grow the table during
    // the loop below.
    size_t size = 16;
    while (size < 2 * elements) size *= 2;
    index_.resize(size);
    for (xmlNodePtr node = root->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE) addIndexed(node);
    }
}

_xmlNode* DataStorage::findIndexed(std::string_view name) const {
    if (index_.empty()) return nullptr;
    const size_t mask = index_.size() - 1;
    // Linear probing: with 16 slots the mask is 15, and a probe at slot 15 goes on to slot 0. The
    // loop ends because the table is at most half full, so an empty slot exists.
    for (size_t at = hashName(name) & mask;; at = (at + 1) & mask) {
        const IndexSlot& slot = index_[at];
        if (!slot.node) return nullptr;
        if (slot.name == name) return slot.node;
    }
}

void DataStorage::addIndexed(_xmlNode* node) {
    // Doubles the table before an insert could fill more than half of it: with 16 slots and 8
    // names, the ninth gives 18 > 16 and the size becomes 32. Slots depend on the mask, so the old
    // entries are hashed again; the nested calls find room and do not grow it further.
    if (2 * (indexed_ + 1) > index_.size()) {
        std::vector<IndexSlot> old(std::max<size_t>(16, 2 * index_.size()));
        old.swap(index_);
        indexed_ = 0;
        for (const IndexSlot& slot : old) {
            if (slot.node) addIndexed(slot.node);
        }
    }
    const std::string_view name(reinterpret_cast<const char*>(node->name));
    const size_t mask = index_.size() - 1;
    for (size_t at = hashName(name) & mask;; at = (at + 1) & mask) {
        IndexSlot& slot = index_[at];
        if (!slot.node) {
            slot.name = name;
            slot.node = node;
            ++indexed_;
            return;
        }
        if (slot.name == name) return;  // the first namesake stays
    }
}

void DataStorage::initXMLFilePath(const char* name) {
    std::string folder = engine::EngineFileUtils::getInstance()->getWriteablePath();
    // Joined without a separator, so the folder has to end in one. An empty path_ is the sign for
    // a store that lives in memory only.
    path_ = folder.empty() || !name || !*name ? std::string() : folder + name;
}

bool DataStorage::isXMLFileExist() const {
    if (path_.empty()) return false;
    // Opening for reading means that a file which exists but cannot be read counts as missing.
    FILE* file = std::fopen(path_.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

bool DataStorage::createXMLFile() {
    xmlDocPtr doc = newDocument();
    if (!doc) return false;
    bool ok = !path_.empty() && save(doc, path_);
    xmlFreeDoc(doc);
    return ok;
}

bool DataStorage::initWithFile(const char* name, MissingFile missing) {
    xmlInitParser();
    initXMLFilePath(name);
    if (path_.empty()) {
        // Without a writable folder the store lives in memory only.
        AppLog::warning("DataStorage: no writable folder for %s", name ? name : "(null)");
        xmlDocPtr doc = newDocument();
        replaceDocument(doc, false);
        return doc != nullptr;
    }
    std::string text;
    if (!engine::EngineFileUtils::getInstance()->readInto(path_, text)) {
        xmlDocPtr doc = newDocument();
        if (!doc) return false;
        if (missing == MissingFile::CreateOnFirstWrite) {
            // Dirty from the start, so flush or the destructor writes the file even when no value
            // is ever set.
            replaceDocument(doc, true);
            return true;
        }
        const bool saved = save(doc, path_);
        if (!saved) {
            AppLog::warning("DataStorage: cannot create %s", path_.c_str());
            xmlFreeDoc(doc);
        }
        // If the file cannot be created, the store goes on without a document: getters return
        // their defaults and setValueForKey returns false.
        replaceDocument(saved ? doc : nullptr, false);
        return true;
    }
    bool recovered = false;
    xmlDocPtr doc = parse(text, path_.c_str(), &recovered);
    // An empty file yields no document but leaves recovered false, so both have to be tested.
    damaged_ = recovered || !doc;
    // A recovered tree differs from the text in the file, so it starts dirty and its repaired form
    // is written by the next flush or on release.
    replaceDocument(doc, recovered);
    return true;
}

// Drops unsaved changes. Without a path the text stays empty and the store ends up with no
// document, so an in-memory store loses its data here. damaged_ keeps what initialisation found.
void DataStorage::reloadFromFile() {
    std::string text;
    if (!path_.empty()) engine::EngineFileUtils::getInstance()->readInto(path_, text);
    replaceDocument(parse(text, path_.c_str()), false);
}

_xmlNode* DataStorage::getXMLNodeForKey(const char* key, _xmlNode* parent) const {
    if (!doc_ || !key || !parent) return nullptr;
    // The index covers the root's children alone; deeper levels are scanned in document order.
    if (parent == xmlDocGetRootElement(doc_)) {
        return findIndexed(key);
    }
    for (xmlNodePtr node = parent->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, xml(key)) == 0) return node;
    }
    return nullptr;
}

// scratch belongs to the caller because the returned pointer may point into it, so it must outlive
// the use of the result.
const char* DataStorage::valueText(const char* key, std::string& scratch) const {
    if (!doc_ || !key) return nullptr;
    xmlNodePtr node = findIndexed(key);
    return node ? textOf(node, scratch) : nullptr;
}

bool DataStorage::getBoolForKey(const char* key, bool defaultValue) const {
    std::string scratch;
    const char* text = valueText(key, scratch);
    if (!text) return defaultValue;
    // Text that is present but not "true", such as "1" or "TRUE", gives false even when the
    // default is true.
    return std::strcmp(text, "true") == 0;
}

int DataStorage::getIntegerForKey(const char* key, int defaultValue) const {
    std::string scratch;
    const char* text = valueText(key, scratch);
    if (!text) return defaultValue;
    // Parses the leading number and clamps it: "12abc" gives 12, "3000000000" gives 2147483647.
    // Text with no number gives 0, not the default, which stands in only for missing text.
    long long value = std::strtoll(text, nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

int64_t DataStorage::getLongForKey(const char* key, int64_t defaultValue) const {
    std::string scratch;
    const char* text = valueText(key, scratch);
    if (!text) return defaultValue;
    // strtoll itself stops at the 64-bit limits, so no further clamp is needed.
    return static_cast<int64_t>(std::strtoll(text, nullptr, 10));
}

float DataStorage::getFloatForKey(const char* key, float defaultValue) const {
    std::string scratch;
    const char* text = valueText(key, scratch);
    if (!text) return defaultValue;
    return static_cast<float>(std::strtod(text, nullptr));
}

double DataStorage::getDoubleForKey(const char* key, double defaultValue) const {
    std::string scratch;
    const char* text = valueText(key, scratch);
    if (!text) return defaultValue;
    return std::strtod(text, nullptr);
}

std::string DataStorage::getStringForKey(const char* key, const std::string& defaultValue) const {
    std::string scratch;
    const char* text = valueText(key, scratch);
    if (!text) return defaultValue;
    // A value gathered in scratch can be moved out; one read in place belongs to the document and
    // is copied.
    return text == scratch.c_str() ? std::move(scratch) : std::string(text);
}

engine::Dictionary* DataStorage::getDictionaryForKey(const char* key) const {
    if (!doc_ || !key) return nullptr;
    return toDictionary(getXMLNodeForKey(key, xmlDocGetRootElement(doc_)));
}

engine::Dictionary* DataStorage::toDictionary(_xmlNode* element) {
    if (!element || !element->children) return nullptr;
    engine::Dictionary* dictionary = engine::Dictionary::create();
    for (xmlNodePtr child = element->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const char* name = reinterpret_cast<const char*>(child->name);
        // Counts nodes, not elements: <a><b>1</b></a> has a single child node and gives the string
        // "1", while the same element with line breaks around <b> has three and becomes a
        // dictionary holding b.
        if (child->children && child->children != child->last) {
            if (engine::Dictionary* inner = toDictionary(child)) dictionary->setObject(inner, name);
        } else {
            std::string scratch;
            if (const char* text = textOf(child, scratch))
                dictionary->setObject(
                    engine::String::create(text == scratch.c_str() ? std::move(scratch) : std::string(text)), name);
        }
    }
    return dictionary;
}

bool DataStorage::setValueForKey(const char* key, const char* text) {
    if (!key || !text || !doc_) return false;
    xmlNodePtr root = xmlDocGetRootElement(doc_);
    if (!root) return false;
    // The checks on key and text come before the first change to the tree, so a refused call
    // leaves both the document and dirty_ as they were.
    if (!isElementName(key)) {
        AppLog::warning("DataStorage: key \"%s\" is not an element name", key);
        return false;
    }
    if (!isXmlText(text)) {
        AppLog::warning("DataStorage: value of \"%s\" is not valid text", key);
        return false;
    }
    xmlNodePtr node = getXMLNodeForKey(key, root);
    if (node && node->children && node->children == node->last && node->children->type == XML_TEXT_NODE &&
        xmlStrcmp(node->children->content, xml(text)) == 0)
        return true;  // already holds exactly this text
    if (!node) {
        node = xmlNewChild(root, nullptr, xml(key), nullptr);
        if (!node) return false;
        // Without this, lookups would miss the new element and the next set of the same key would
        // append a namesake.
        addIndexed(node);
    }
    // One literal text node: "&" and "<" are escaped on output, never read as markup.
    xmlNodeSetContent(node, nullptr);
    // xmlAddChild merges text into a text node that is already last, so the old content has to be
    // cleared first for the new value to stand alone.
    xmlAddChild(node, xmlNewDocText(doc_, xml(text)));
    dirty_ = true;
    return true;
}

// Like the other typed setters it discards setValueForKey's result; a caller that must know
// whether the value was stored has to call that method directly.
void DataStorage::setBoolForKey(const char* key, bool value) { setValueForKey(key, value ? "true" : "false"); }

void DataStorage::setIntegerForKey(const char* key, int value) { setValueForKey(key, std::to_string(value).c_str()); }

void DataStorage::setLongForKey(const char* key, int64_t value) {
    setValueForKey(key, std::to_string(static_cast<long long>(value)).c_str());
}

void DataStorage::setFloatForKey(const char* key, float value) {
    char buffer[64];
    // "%f" keeps six decimals, so 0.0000004 is stored as "0.000000". The largest float needs 48
    // bytes: a sign, 39 digits, the point, six decimals and the terminator.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    setValueForKey(key, buffer);
}

void DataStorage::setDoubleForKey(const char* key, double value) {
    // "%f" of the largest double has over 300 digits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    setValueForKey(key, buffer);
}

// An empty string is stored but reads back as the getter's default, because textOf treats empty
// text as missing.
void DataStorage::setStringForKey(const char* key, const std::string& value) {
    // Text with a NUL cannot be stored whole; refuse it rather than cut it short.
    if (value.find('\0') != std::string::npos) {
        AppLog::warning("DataStorage: value of \"%s\" holds a NUL", key ? key : "(null)");
        return;
    }
    setValueForKey(key, value.c_str());
}

bool DataStorage::flush() {
    if (!doc_ || path_.empty()) return false;
    if (!dirty_) return true;  // the file holds the document already
    if (!save(doc_, path_)) {
        AppLog::error("DataStorage: cannot write %s", path_.c_str());
        return false;
    }
    // Cleared only after a successful save, so a failed write is tried again by the next flush or
    // by the destructor.
    dirty_ = false;
    return true;
}

bool DataStorage::replaceFileWith(const std::string& text, const char* what, bool sync) {
    const std::string written = text + "\n";
    // Parses exactly the bytes that will be written, and before the file is touched, so malformed
    // text costs neither the file nor the document. An empty text becomes a lone newline and is
    // refused here.
    xmlDocPtr doc = parse(written, path_.c_str());
    if (!doc) {
        AppLog::warning("DataStorage: %s is not well-formed XML; kept %s", what,
                        path_.empty() ? "the data" : path_.c_str());
        return false;
    }
    if (path_.empty()) {
        // No writable folder: the document serves this run from memory.
        replaceDocument(doc, false);
        return true;
    }
    // Both calls take the same bytes; sync picks the plain write, and only the shipped install
    // asks for the reproducible one.
    if (!(sync ? foundation::AtomicFile::write(path_, written)
               : foundation::AtomicFile::writeReproducible(path_, written))) {
        AppLog::error("DataStorage: cannot write %s; kept the old file", path_.c_str());
        xmlFreeDoc(doc);
        return false;
    }
    // Adopted only once the file holds it, hence not dirty. Unsaved values of the previous
    // document are discarded.
    replaceDocument(doc, false);
    return true;
}

bool DataStorage::loadDefaultDataFile(const char* name) { return layShippedCopy(name, true); }

bool DataStorage::installShippedCopy(const char* name) { return layShippedCopy(name, false); }

bool DataStorage::layShippedCopy(const char* name, bool sync) {
    if (!name || !*name) return false;
    const std::string shipped = std::string("xml/") + name;
    std::string text;
    if (!engine::EngineFileUtils::getInstance()->readInto(shipped, text)) {
        AppLog::warning("DataStorage: shipped %s is missing", shipped.c_str());
        return false;
    }
    return replaceFileWith(text, shipped.c_str(), sync);
}

// The label only names the source in the log; sync keeps its default of true.
bool DataStorage::overwriteDataFile(const std::string& text) { return replaceFileWith(text, "the server's text"); }
