#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Dictionary.h"
#include "engine/Object.h"

struct _xmlDoc;
struct _xmlNode;

// The key-value store over one XML data file in the writable folder: a "dataRoot" document with
// one child element per key whose text is the value (or a subtree, read as a dictionary).
//
// Reads take the first root child whose name is the key, found through an index of the root's
// children built in one pass whenever a document is loaded. Values are stored as text nodes, so
// any text ("&", "<", non-ASCII) reads back exactly; a key that is not an element name, or a
// value that XML cannot carry, is refused rather than spoiling the file. Every write of the file
// (flush, the shipped default, the server's text) goes to a temporary file that is renamed into
// place, so a crash or a full disk mid-write leaves the previous file whole. The file is written
// only when it does not hold the document: a store that nothing changed is released without a
// write. Main thread only.
class DataStorage : public engine::Object {
public:
    static constexpr const char* kRootName = "dataRoot";

    // What initialisation does about a missing file: write the empty document at once, or keep it
    // in memory until the first write of the file (an owner that lays the shipped copy over a new
    // file at once writes it only once).
    enum class MissingFile { CreateNow, CreateOnFirstWrite };

    // A store over the writable folder + name; null when it cannot be set up.
    static DataStorage* create(const char* name, MissingFile missing = MissingFile::CreateNow);
    // Writes the document when the file does not hold it (a changed value, a file not written
    // yet, a damaged file read in recover mode), then frees it.
    ~DataStorage() override;

    // Sets the path; creates the file holding an empty root when it cannot be read; then parses
    // it in recover mode (the document is null when nothing can be parsed). False only when the
    // new document cannot be built.
    bool initWithFile(const char* name, MissingFile missing = MissingFile::CreateNow);
    void initXMLFilePath(const char* name);
    const std::string& getXMLFilePath() const { return path_; }
    bool isXMLFileExist() const;
    // Writes a new empty "dataRoot" document to the path; the loaded document is not touched.
    bool createXMLFile();
    // Parses the file again (strict): the document is null when the file is not well-formed.
    void reloadFromFile();
    bool hasDocument() const { return doc_ != nullptr; }
    // True when the document differs from what the file holds (it would be written on release).
    bool isDirty() const { return dirty_; }

    // The parent's first child element named key; null without a document, key or parent. The
    // root's children are looked up in the index; change the tree only through the setters.
    _xmlNode* getXMLNodeForKey(const char* key, _xmlNode* parent) const;

    // The decoded value of the first root child named key, or the default when the document,
    // the child or its text is missing. Booleans are true exactly for "true".
    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    int64_t getLongForKey(const char* key, int64_t defaultValue = 0) const;
    float getFloatForKey(const char* key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const char* key, double defaultValue = 0.0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;
    // The first root child named key as a dictionary (see toDictionary); null when it is absent.
    engine::Dictionary* getDictionaryForKey(const char* key) const;

    // Encode the value ("true"/"false", decimal, "%f") and store it with setValueForKey.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setLongForKey(const char* key, int64_t value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    // The first root child named key gets the text as its whole content, or a new element is
    // appended. Memory only; false when nothing was stored. Storing the text a key already holds
    // changes nothing.
    bool setValueForKey(const char* key, const char* text);

    // Makes the file hold the document, writing it when it does not already; false when there is
    // no document or the write failed.
    bool flush();
    // Lays the shipped "xml/" + name over the file: its text and one newline replace the file and
    // are parsed as the new document (strict). When the default cannot be read or the file
    // cannot be written, the file and the document stay as they were and false is returned.
    bool loadDefaultDataFile(const char* name);
    // The same, for a table that only ever holds the shipped copy or the server's file: the
    // install is not flushed to disk (it can be made again), so a power cut right after it may
    // leave the file missing, short or damaged, which its owner tells at the next start
    // (isXMLFileExist, readDamagedFile, a version of 0) and installs the copy again.
    bool installShippedCopy(const char* name);
    // True when the file read at initialisation was not well-formed XML (what recovery kept, if
    // anything, is the document).
    bool readDamagedFile() const { return damaged_; }
    // Replaces the file with the text when it is well-formed XML: the text and one newline are
    // written and become the document. False, with file and document unchanged, otherwise.
    bool overwriteDataFile(const std::string& text);

    // Dictionary conversion of an element: null for none or one without child nodes; otherwise
    // an autoreleased dictionary in document order, where a child element with two or more child
    // nodes is converted the same way (kept when not null) and any other child contributes its
    // text as a string (when not empty). A repeated name replaces the earlier entry and moves
    // last.
    static engine::Dictionary* toDictionary(_xmlNode* element);

private:
    DataStorage() = default;
    // Takes the document (freeing the previous one) and indexes the root's children; dirty tells
    // whether the file holds something else.
    void replaceDocument(_xmlDoc* doc, bool dirty);
    // The text of the first root child named key; null when it or its text is missing. Points
    // into the document (a value's one text node) or, for any other content, into scratch.
    const char* valueText(const char* key, std::string& scratch) const;
    // The key index: the first root child of each name, in an open-addressed table whose size is
    // a power of two (at most half full); the names are the nodes' own.
    struct IndexSlot {
        std::string_view name;
        _xmlNode* node = nullptr;
    };
    _xmlNode* findIndexed(std::string_view name) const;
    void addIndexed(_xmlNode* node);
    // Writes text plus one newline to the file and makes the document of it; false (nothing
    // changed) when the text is not well-formed XML or the write fails.
    bool replaceFileWith(const std::string& text, const char* what, bool sync = true);
    bool layShippedCopy(const char* name, bool sync);

    _xmlDoc* doc_ = nullptr;
    std::string path_;
    std::vector<IndexSlot> index_;
    size_t indexed_ = 0;
    bool dirty_ = false;
    bool damaged_ = false;
};
