#pragma once

#include <cstdint>
#include <string>

#include "Data/DataStorage.h"
#include "engine/Dictionary.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"
#include "engine/Values.h"

// The base of the versioned data files ("RoomData.xml", "LevelData.xml", "GameConfigs.xml"):
// each subclass names its file and the version built into the program, and builds its table
// from the file in processData.
//
// At start-up a stored file whose "fileVersion" is below the built-in version (a first start, an
// unreadable file and a file without the key all read as 0) is replaced by the copy shipped
// under "xml/". The server can later replace the whole file with updateFromServer. Main thread
// only.
class GameData : public engine::Object {
public:
    ~GameData() override;

    virtual DataStorage* getDataFile() { return dataFile_; }
    virtual void setDataFile(DataStorage* store);
    virtual const char* getDataFileName() = 0;
    virtual float getDefaultDataFileVersion() = 0;
    virtual float getCurrentDataFileVersion() { return currentVersion_; }
    // Discards the previous table and builds the new one from the data file.
    virtual void processData() = 0;

    // Runs readFromConfigFile; true.
    bool init();
    // The start-up load: open the store, lay the shipped copy over an older file, read the
    // version, build the table.
    void readFromConfigFile();
    // Replaces the file with the server's text and rebuilds the table. True when the text was
    // taken; false (file, version and table unchanged) when there is no data file, the text is
    // not well-formed XML or it could not be written.
    bool updateFromServer(const std::string& text);

    // Conversions of the engine strings that the dictionary conversion produces. A null string
    // gives false or 0.
    static bool convertToBool(const engine::String* value);
    static int convertToInteger(const engine::String* value);
    static int64_t convertToLong(const engine::String* value);
    static float convertToFloat(const engine::String* value);
    static double convertToDouble(const engine::String* value);

    // The dictionary's entry decoded as above; the empty text, false or 0 when the dictionary,
    // the key or the entry is missing or the entry is not a string.
    static std::string getStringFromDictionary(const engine::Dictionary* dictionary, const char* key);
    static bool getBoolFromDictionary(const engine::Dictionary* dictionary, const char* key);
    static int getIntegerFromDictionary(const engine::Dictionary* dictionary, const char* key);
    static float getFloatFromDictionary(const engine::Dictionary* dictionary, const char* key);
    static int64_t getLongFromDictionary(const engine::Dictionary* dictionary, const char* key);
    // The entry when it is a (non-empty) subtree; null otherwise.
    static engine::Dictionary* getDictionaryFromDictionary(const engine::Dictionary* dictionary, const char* key);

protected:
    GameData() = default;

    // A subclass's singleton: created and stored before init runs, so code reached from
    // processData that asks for it gets the object being built. (Subclasses befriend GameData.)
    template <class T>
    static T* singleton(engine::Singleton<T>& slot) {
        return slot.getOrMake([] { return new T(); }, [](T* table) { table->init(); });
    }
    // Forgets the singleton, as a new run would start without it.
    template <class T>
    static void dropSingleton(engine::Singleton<T>& slot) {
        slot.destroy();
    }

private:
    static const engine::String* entry(const engine::Dictionary* dictionary, const char* key);

    engine::RefPtr<DataStorage> dataFile_;
    float currentVersion_ = 0.0f;
};
