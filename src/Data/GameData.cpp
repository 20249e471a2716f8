#include "Data/GameData.h"

#include <cstdlib>
#include <string>

#include "App/AppLog.h"

namespace {

const char* kVersionKey = "fileVersion";

}  // namespace

GameData::~GameData() = default;

void GameData::setDataFile(DataStorage* store) { dataFile_ = store; }

bool GameData::init() {
    readFromConfigFile();
    return true;
}

void GameData::readFromConfigFile() {
    const char* name = getDataFileName();
    if (!name || !*name) return;
    // A missing file is written once: as the shipped copy laid over it below, or (when there is
    // no shipped copy) as the empty document.
    setDataFile(DataStorage::create(name, DataStorage::MissingFile::CreateOnFirstWrite));
    DataStorage* store = getDataFile();
    if (!store) {
        AppLog::error("GameData: cannot open %s", name);
        return;
    }
    // The shipped copy is installed without a sync: it can always be made again. A power cut
    // before it reached the disk leaves the file missing, empty or damaged, and all three take
    // the copy again here; a file with a whole table never lost anything (the server's file is
    // written synced). A damaged file is replaced whatever version recovery finds in it: what
    // is left of it is not a whole table.
    float stored = store->getFloatForKey(kVersionKey, 0.0f);
    if (stored < getDefaultDataFileVersion() || store->readDamagedFile()) store->installShippedCopy(name);
    // Only a store that differs from its file can lack one (a clean store read or wrote it).
    if (store->isDirty() && !store->isXMLFileExist()) store->flush();
    currentVersion_ = store->getFloatForKey(kVersionKey, 0.0f);
    processData();
}

bool GameData::updateFromServer(const std::string& text) {
    DataStorage* store = getDataFile();
    if (!store) return false;
    if (!store->overwriteDataFile(text)) return false;
    currentVersion_ = store->getFloatForKey(kVersionKey, 0.0f);
    processData();
    return true;
}

bool GameData::convertToBool(const engine::String* value) { return value && value->getString() == "true"; }

int GameData::convertToInteger(const engine::String* value) { return value ? value->intValue() : 0; }

int64_t GameData::convertToLong(const engine::String* value) {
    return value ? static_cast<int64_t>(std::strtoll(value->getCString(), nullptr, 10)) : 0;
}

float GameData::convertToFloat(const engine::String* value) {
    return value ? static_cast<float>(std::strtod(value->getCString(), nullptr)) : 0.0f;
}

double GameData::convertToDouble(const engine::String* value) {
    return value ? std::strtod(value->getCString(), nullptr) : 0.0;
}

const engine::String* GameData::entry(const engine::Dictionary* dictionary, const char* key) {
    if (!dictionary || !key) return nullptr;
    // The tables read thousands of entries: one key buffer, not a new string for each.
    thread_local std::string name;
    name.assign(key);
    return dynamic_cast<const engine::String*>(dictionary->objectForKey(name));
}

std::string GameData::getStringFromDictionary(const engine::Dictionary* dictionary, const char* key) {
    const engine::String* value = entry(dictionary, key);
    return value ? value->getString() : std::string();
}

bool GameData::getBoolFromDictionary(const engine::Dictionary* dictionary, const char* key) {
    return convertToBool(entry(dictionary, key));
}

int GameData::getIntegerFromDictionary(const engine::Dictionary* dictionary, const char* key) {
    return convertToInteger(entry(dictionary, key));
}

float GameData::getFloatFromDictionary(const engine::Dictionary* dictionary, const char* key) {
    return convertToFloat(entry(dictionary, key));
}

int64_t GameData::getLongFromDictionary(const engine::Dictionary* dictionary, const char* key) {
    return convertToLong(entry(dictionary, key));
}

engine::Dictionary* GameData::getDictionaryFromDictionary(const engine::Dictionary* dictionary, const char* key) {
    if (!dictionary || !key) return nullptr;
    return dynamic_cast<engine::Dictionary*>(dictionary->objectForKey(key));
}
