#pragma once

#include <cstdint>
#include <string>

#include "engine/Singleton.h"

namespace engine {

// The settings file: "UserDefault.xml" in the writable folder, one XML document with the root
// "userDefaultRoot" and one child element per key whose text is the value.
//
// The document is read once, at first use, in libxml2's recover mode (a truncated or damaged file
// gives whatever it still holds) and kept in memory. Setters change the document only; flush()
// writes the whole document crash-safely (temporary file + rename), so a crash mid-write leaves
// the previous file. Values are stored as text nodes, so any text (with "&", "<", non-ASCII
// characters) reads back exactly.
//
// Keys must be XML element names; a key that is not (null, empty, "a b", "1st") reads as the
// default and is never written, so it cannot spoil the file for the keys after it.
// Main thread only.
class SettingsFile {
public:
    static constexpr const char* kFileName = "UserDefault.xml";
    static constexpr const char* kRootName = "userDefaultRoot";

    static SettingsFile* getInstance();
    // Drops the in-memory document (unflushed changes are lost) so that the next getInstance()
    // reads the file again, as a new run would.
    static void purgeForTests();

    // The first root child named key: "true" -> true (any other text -> false), decimal, "%f".
    // The default when the key, the element or its text is missing.
    bool getBoolForKey(const char* key, bool defaultValue = false) const;
    int getIntegerForKey(const char* key, int defaultValue = 0) const;
    float getFloatForKey(const char* key, float defaultValue = 0.0f) const;
    double getDoubleForKey(const char* key, double defaultValue = 0.0) const;
    std::string getStringForKey(const char* key, const std::string& defaultValue = "") const;
    // A 64-bit signed value, exact over its whole range on every ABI; out-of-range text clamps.
    int64_t getLongForKey(const char* key, int64_t defaultValue = 0) const;

    // Replace the text of the first root child named key, or append a new element. Memory only.
    void setBoolForKey(const char* key, bool value);
    void setIntegerForKey(const char* key, int value);
    void setFloatForKey(const char* key, float value);
    void setDoubleForKey(const char* key, double value);
    void setStringForKey(const char* key, const std::string& value);
    void setLongForKey(const char* key, int64_t value);

    // Writes the whole document to the file; false when it could not be written (the old file
    // then stays as it was).
    bool flush();

    // Lays the shipped default "xml/" + name (read through the file utilities) over the file: its
    // text plus one newline replaces the file crash-safely and becomes the document (recover
    // mode). When the default cannot be read, the file and the document stay as they are and
    // false is returned; false also when the new file could not be written (the document then
    // holds the default all the same, and the next flush tries again).
    bool loadDefaultDataFile(const char* name);
    // Reads the file again as at first use (recover mode); unflushed changes are dropped.
    void reloadFromFile();

    // The file's full path; "" when the writable folder is unknown (the document then lives in
    // memory only and flush() fails).
    const std::string& getFilePath() const { return path_; }

    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

private:
    friend class Singleton<SettingsFile>;
    SettingsFile();

    // Reads the file into the document: recover mode; a missing, empty or unreadable file gives
    // a document holding the root alone. Returns whether the file existed.
    bool loadFromFile();

    // The text of the first root child named key; false when there is none (or it has no text).
    bool readValue(const char* key, std::string& out) const;
    void writeValue(const char* key, const std::string& value);

    std::string path_;
    void* doc_ = nullptr;  // xmlDocPtr; kept out of the header so users need no libxml2 headers
};

}  // namespace engine
