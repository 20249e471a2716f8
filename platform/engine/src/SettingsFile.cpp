/*
 * Keeps settings as child elements of one XML root, held in memory as a libxml2 document and
 * stored in a file in the writable folder. The typed getters parse the text that readValue finds,
 * and the typed setters format text for writeValue, which changes only the document in memory
 * until flush writes it out. Loading has to leave doc_ pointing at a document with a root, because
 * writeValue adds to that root without checking. Without a writable folder, values can still be
 * set and read but are not saved.
 */
#include "engine/SettingsFile.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FileUtils.h"
#include "engine/standin/Log.h"
#include "foundation/AtomicFile.h"

namespace engine {

namespace {

Singleton<SettingsFile> gInstance("SettingsFile");

xmlDocPtr asDoc(void* doc) { return static_cast<xmlDocPtr>(doc); }

const xmlChar* xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// Keys become element names; anything else would make the saved document unreadable from that
// element on.
bool isUsableKey(const char* key) { return key && *key && xmlValidateName(xml(key), 0) == 0; }

// Whether the bytes are UTF-8 made only of characters XML 1.0 can carry. Other text would be
// written as bytes or character references that the next read rejects, losing the keys after it.
bool isXmlText(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        int extra = 0;
        if (c < 0x80) {
            // A NUL inside the string fails here as well, which matters because writeValue passes
            // the text on as a C string that would end there.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
            ++p;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            c &= 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            c &= 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            c &= 0x07;
        } else {
            return false;
        }
        // The sequence is cut short: a lead byte that needs 2 more bytes with only 2 left in
        // total, itself included, gives 2 <= 2.
        if (end - p <= extra) return false;
        for (int i = 1; i <= extra; ++i) {
            if ((p[i] & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits. For E2 82 AC, c starts as 0x02, becomes 0x82
            // and ends as 0x20AC.
            c = (c << 6) | (p[i] & 0x3F);
        }
        // Indexed by the number of continuation bytes, this is the smallest value that needs that
        // length. C0 AF decodes to 0x2F, below 0x80, and is refused.
        static const unsigned kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF) return false;  // overlong or out of range
        if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) return false;
        p += extra + 1;
    }
    return true;
}

// Looks only at direct children of the root and returns the first match, so a later element with
// the same name is never seen.
xmlNodePtr findChild(xmlDocPtr doc, const char* key) {
    xmlNodePtr root = doc ? xmlDocGetRootElement(doc) : nullptr;
    if (!root) return nullptr;
    for (xmlNodePtr node = root->children; node; node = node->next) {
        if (node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, xml(key)) == 0) return node;
    }
    return nullptr;
}

xmlDocPtr newDocument() {
    xmlDocPtr doc = xmlNewDoc(xml("1.0"));
    xmlDocSetRootElement(doc, xmlNewNode(nullptr, xml(SettingsFile::kRootName)));
    return doc;
}

// A document of text (recover mode), with a root even when the text has none; null when nothing
// can be made of it.
xmlDocPtr parseDocument(const std::string& text, const std::string& url) {
    xmlDocPtr doc = nullptr;
    // The parser takes its length as an int, so larger text is refused before the cast could
    // change its size. Empty text also ends as null, and loadFromFile then starts a new document.
    if (!text.empty() && text.size() < static_cast<size_t>(INT_MAX)) {
        doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), url.c_str(), nullptr,
                            XML_PARSE_RECOVER | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    }
    if (doc && !xmlDocGetRootElement(doc)) {
        xmlDocSetRootElement(doc, xmlNewNode(nullptr, xml(SettingsFile::kRootName)));
    }
    return doc;
}

}  // namespace

SettingsFile* SettingsFile::getInstance() { return gInstance.get(); }

void SettingsFile::purgeForTests() { gInstance.destroy(); }

SettingsFile::SettingsFile() {
    xmlInitParser();
    std::string folder = EngineFileUtils::getInstance()->getWriteablePath();
    if (!folder.empty()) path_ = folder + kFileName;
    bool exists = loadFromFile();
    // A missing file is created holding the root alone. A damaged one is left as it is until the
    // next flush writes what could be recovered from it.
    if (!path_.empty() && !exists) flush();
}

// Returns whether the file could be read, not whether it could be parsed, so the constructor does
// not flush over a damaged file. The old document is freed only once its replacement exists. On a
// reload, changes not yet flushed are lost.
bool SettingsFile::loadFromFile() {
    std::string text;
    bool exists = !path_.empty() && EngineFileUtils::getInstance()->readInto(path_, text);
    xmlDocPtr doc = exists ? parseDocument(text, path_) : nullptr;
    if (exists && !doc) {
        log(LogLevel::Warning, "SettingsFile: %s cannot be read; starting from an empty document", path_.c_str());
    }
    if (!doc) doc = newDocument();
    if (doc_) xmlFreeDoc(asDoc(doc_));
    doc_ = doc;
    return exists;
}

void SettingsFile::reloadFromFile() { loadFromFile(); }

// Returns true only if the defaults were also saved. Failures before the swap of doc_ keep the
// current settings; after it, false means that the defaults are in use in memory but the file was
// not written.
bool SettingsFile::loadDefaultDataFile(const char* name) {
    if (!name || !*name) return false;
    const std::string shipped = std::string("xml/") + name;
    std::string text;
    if (!EngineFileUtils::getInstance()->readInto(shipped, text)) {
        log(LogLevel::Warning, "SettingsFile: shipped default %s is missing; settings kept", shipped.c_str());
        return false;
    }
    text += '\n';
    xmlDocPtr doc = parseDocument(text, shipped);
    if (!doc) {
        log(LogLevel::Warning, "SettingsFile: shipped default %s cannot be read; settings kept", shipped.c_str());
        return false;
    }
    xmlFreeDoc(asDoc(doc_));
    doc_ = doc;
    if (path_.empty()) {
        log(LogLevel::Warning, "SettingsFile: no writable folder; defaults not saved");
        return false;
    }
    // Writes the shipped text with its added newline rather than a dump of the parsed tree, so the
    // file keeps the shipped layout until the next flush.
    if (!foundation::AtomicFile::write(path_, text)) {
        log(LogLevel::Error, "SettingsFile: cannot write %s", path_.c_str());
        return false;
    }
    return true;
}

SettingsFile::~SettingsFile() {
    if (doc_) xmlFreeDoc(asDoc(doc_));
}

// An empty element counts as missing, so a key stored as an empty string reads back as the
// caller's default.
bool SettingsFile::readValue(const char* key, std::string& out) const {
    if (!isUsableKey(key)) return false;
    xmlNodePtr node = findChild(asDoc(doc_), key);
    if (!node) return false;
    xmlChar* content = xmlNodeGetContent(node);
    if (!content) return false;
    out.assign(reinterpret_cast<const char*>(content));
    // xmlNodeGetContent returns a copy that the caller owns, and it must go back through libxml2's
    // own deallocator.
    xmlFree(content);
    return !out.empty();
}

void SettingsFile::writeValue(const char* key, const std::string& value) {
    if (!isUsableKey(key)) {
        log(LogLevel::Warning, "SettingsFile: key \"%s\" is not an element name; not stored", key ? key : "(null)");
        return;
    }
    if (!isXmlText(value)) {
        log(LogLevel::Warning, "SettingsFile: value of \"%s\" is not valid text; not stored", key);
        return;
    }
    xmlDocPtr doc = asDoc(doc_);
    xmlNodePtr node = findChild(doc, key);
    if (!node) node = xmlNewChild(xmlDocGetRootElement(doc), nullptr, xml(key), nullptr);
    // Replace the element's content with one text node: the text is taken literally, so "&" and
    // "<" are escaped on output rather than read as markup.
    xmlNodeSetContent(node, nullptr);
    // xmlNewDocText copies the text, and once added the node belongs to the document and is freed
    // with it.
    xmlAddChild(node, xmlNewDocText(doc, xml(value.c_str())));
}

bool SettingsFile::getBoolForKey(const char* key, bool defaultValue) const {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    // The match is exact: "1" or "TRUE" reads as false, not as the default.
    return text == "true";
}

int SettingsFile::getIntegerForKey(const char* key, int defaultValue) const {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    // Text that does not start with a number gives 0 rather than the default, and "12px" gives 12.
    // Where long is 64-bit, 3000000000 passes strtol intact and is clamped to INT_MAX below.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

float SettingsFile::getFloatForKey(const char* key, float defaultValue) const {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    return std::strtof(text.c_str(), nullptr);
}

double SettingsFile::getDoubleForKey(const char* key, double defaultValue) const {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    return std::strtod(text.c_str(), nullptr);
}

std::string SettingsFile::getStringForKey(const char* key, const std::string& defaultValue) const {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    return text;
}

int64_t SettingsFile::getLongForKey(const char* key, int64_t defaultValue) const {
    std::string text;
    if (!readValue(key, text)) return defaultValue;
    // strtoll is 64-bit everywhere (long is 32-bit on some ABIs) and clamps out-of-range text.
    return static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10));
}

void SettingsFile::setBoolForKey(const char* key, bool value) { writeValue(key, value ? "true" : "false"); }

void SettingsFile::setIntegerForKey(const char* key, int value) { writeValue(key, std::to_string(value)); }

void SettingsFile::setFloatForKey(const char* key, float value) {
    char buffer[64];
    // Fixed notation keeps six decimals, so 0.0000001 is stored as "0.000000" and reads back as 0.
    // The largest float needs 39 digits before the point, so 64 bytes are enough.
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    writeValue(key, buffer);
}

void SettingsFile::setDoubleForKey(const char* key, double value) {
    // "%f" of a huge double is long; the buffer holds every finite double.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%f", value);
    writeValue(key, buffer);
}

void SettingsFile::setStringForKey(const char* key, const std::string& value) { writeValue(key, value); }

void SettingsFile::setLongForKey(const char* key, int64_t value) {
    writeValue(key, std::to_string(static_cast<long long>(value)));
}

bool SettingsFile::flush() {
    if (path_.empty()) {
        log(LogLevel::Warning, "SettingsFile: no writable folder; settings not saved");
        return false;
    }
    xmlChar* bytes = nullptr;
    int size = 0;
    // The dump allocates the buffer through libxml2 and leaves the pointer null on failure. It has
    // to be freed after the write, whether or not that succeeded.
    xmlDocDumpFormatMemoryEnc(asDoc(doc_), &bytes, &size, "UTF-8", 1);
    if (!bytes) {
        log(LogLevel::Error, "SettingsFile: cannot serialise the settings");
        return false;
    }
    bool ok = foundation::AtomicFile::write(path_, bytes, static_cast<size_t>(size));
    xmlFree(bytes);
    if (!ok) log(LogLevel::Error, "SettingsFile: cannot write %s", path_.c_str());
    return ok;
}

}  // namespace engine
