/*
 * Reads an XML property list into a tree of PlistValue and offers tolerant accessors on it.
 * libxml2 builds the document, then readValue and readDict call each other down the elements and
 * copy names and text into the tree, so nothing in the result points into the document when it is
 * freed. Structural errors make the whole parse fail, while the accessors answer a wrong kind with
 * a null or the caller's fallback. parseNumbers is separate and splits brace-and-comma text into
 * floats.
 */
#include "PropertyList.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace engine {
namespace detail {

namespace {

// Bounds the recursion, and with it the stack used by deeply nested input. The root value has
// depth 0, so depth 64 is still read and 65 fails the parse.
constexpr int kMaxDepth = 64;

bool named(const xmlNode* node, const char* name) {
    return node->type == XML_ELEMENT_NODE && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

std::string contentOf(xmlNode* node) {
    // libxml2 returns an allocated copy that the caller must release with xmlFree; a null becomes
    // an empty string.
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    if (content) xmlFree(content);
    return text;
}

bool readValue(xmlNode* node, PlistValue& out, int depth);

bool readDict(xmlNode* node, PlistValue& out, int depth) {
    out.kind = PlistValue::Kind::Dict;
    std::string key;
    bool haveKey = false;
    for (xmlNode* child = node->children; child; child = child->next) {
        // Whitespace and comments between elements are nodes too and must not disturb the pairing
        // of keys and values.
        if (child->type != XML_ELEMENT_NODE) continue;
        if (named(child, "key")) {
            if (haveKey) return false;  // two keys in a row
            key = contentOf(child);
            haveKey = true;
            continue;
        }
        if (!haveKey) return false;  // a value without its key
        PlistValue value;
        if (!readValue(child, value, depth + 1)) return false;
        // Repeated keys are all kept in document order; find then returns the first.
        out.dict.emplace_back(std::move(key), std::move(value));
        haveKey = false;
    }
    // A key left over at the end has no value, which fails the dictionary.
    return !haveKey;
}

bool readValue(xmlNode* node, PlistValue& out, int depth) {
    if (depth > kMaxDepth) return false;
    if (named(node, "dict")) return readDict(node, out, depth);
    if (named(node, "array")) {
        out.kind = PlistValue::Kind::Array;
        for (xmlNode* child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) continue;
            PlistValue value;
            if (!readValue(child, value, depth + 1)) return false;
            out.array.push_back(std::move(value));
        }
        return true;
    }
    if (named(node, "true") || named(node, "false")) {
        out.kind = PlistValue::Kind::Bool;
        out.flag = named(node, "true");
        return true;
    }
    struct Leaf {
        const char* name;
        PlistValue::Kind kind;
    };
    static const Leaf leaves[] = {{"string", PlistValue::Kind::String},
                                  {"integer", PlistValue::Kind::Integer},
                                  {"real", PlistValue::Kind::Real},
                                  {"data", PlistValue::Kind::Data},
                                  {"date", PlistValue::Kind::Date}};
    for (const Leaf& leaf : leaves) {
        if (named(node, leaf.name)) {
            out.kind = leaf.kind;
            // The text is stored as written, without checking or decoding: a bad integer shows up
            // only in number(), and data keeps its encoded form.
            out.text = contentOf(node);
            return true;
        }
    }
    return false;
}

}  // namespace

const PlistValue* PlistValue::find(const std::string& key) const {
    if (kind != Kind::Dict) return nullptr;
    for (const auto& entry : dict)
        if (entry.first == key) return &entry.second;
    return nullptr;
}

double PlistValue::number(double fallback) const {
    if (kind == Kind::Bool) return flag ? 1 : 0;
    if (kind != Kind::Integer && kind != Kind::Real && kind != Kind::String) return fallback;
    const char* begin = text.c_str();
    char* end = nullptr;
    double value = std::strtod(begin, &end);
    // Fails only when no number starts the text or it is not finite; trailing characters are
    // ignored, so "12px" gives 12.
    if (end == begin || !std::isfinite(value)) return fallback;
    return value;
}

bool PlistValue::boolean(bool fallback) const {
    if (kind == Kind::Bool) return flag;
    if (isNumber()) return number() != 0;
    // The match is exact: any other string, "yes" included, is false and does not use the
    // fallback.
    if (kind == Kind::String) return text == "true" || text == "YES" || text == "1";
    return fallback;
}

bool parsePropertyList(const char* data, size_t size, PlistValue& out) {
    // The parser takes the size as an int, so a larger one must be refused before the cast below.
    if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) return false;
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
    xmlParserCtxtPtr context = xmlNewParserCtxt();
    if (!context) return false;
    // No network, no entity substitution, no DTD loading, no messages on stderr.
    xmlDocPtr doc = xmlCtxtReadMemory(context, data, static_cast<int>(size), "sheet.plist", nullptr,
                                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    bool ok = false;
    if (doc) {
        xmlNode* root = xmlDocGetRootElement(doc);
        if (root && named(root, "plist")) {
            // Only the first element inside the plist root is read; a root of another name is
            // taken as the value itself.
            xmlNode* value = root->children;
            while (value && value->type != XML_ELEMENT_NODE) value = value->next;
            ok = value && readValue(value, out, 0);
        } else if (root) {
            ok = readValue(root, out, 0);
        }
        xmlFreeDoc(doc);
    }
    xmlFreeParserCtxt(context);
    return ok;
}

// Succeeds only with exactly count numbers, but out may be partly written on failure. Braces and
// commas are plain separators and need not balance: "{{1,2},{3,4}}" and "1 2 3 4" both give four
// values.
bool parseNumbers(const std::string& text, float* out, int count) {
    int found = 0;
    const char* p = text.c_str();
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        double value = std::strtod(p, &end);
        if (end == p || !std::isfinite(value) || std::fabs(value) > 1e7) return false;
        // Tested before the write, so a surplus number cannot run past the end of out.
        if (found == count) return false;
        out[found++] = static_cast<float>(value);
        p = end;
    }
    return found == count;
}

}  // namespace detail
}  // namespace engine
