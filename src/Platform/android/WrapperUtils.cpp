/*
 * Turns engine containers into forms a Java call can take: a dictionary becomes JSON text in the
 * caller's buffer, an array becomes a Java string array. Both pick out texts by a cast to
 * engine::String, but the first skips other values while the second ends at one.
 */
#include "Platform/android/WrapperUtils.h"

#include <jansson.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Array.h"
#include "engine/Dictionary.h"
#include "engine/JniBridge.h"
#include "engine/Values.h"

void WrapperUtils::convertDictionary(engine::Dictionary* dictionary, char* buffer, size_t size) {
    if (buffer && size != 0) buffer[0] = '\0';
    if (!dictionary || !buffer || size == 0) return;
    json_t* object = json_object();
    for (const engine::DictElement& entry : *dictionary) {
        auto* text = dynamic_cast<engine::String*>(entry.getObject());
        // The object takes over the new string's reference, so the final decref frees both. Text
        // that is not valid UTF-8 makes json_string return null, and that entry is left out.
        if (text) json_object_set_new(object, entry.getStrKey().c_str(), json_string(text->getCString()));
    }
    if (json_object_size(object) > 0) {
        if (char* dumped = json_dumps(object, JSON_COMPACT | JSON_PRESERVE_ORDER)) {
            size_t n = std::strlen(dumped);
            // The cut counts bytes and ignores JSON structure: {"a":"b"} has 9, so it needs a size
            // of 10 to arrive whole.
            if (n > size - 1) n = size - 1;
            std::memcpy(buffer, dumped, n);
            buffer[n] = '\0';
            std::free(dumped);
        }
    }
    json_decref(object);
}

jobjectArray WrapperUtils::newJObjectArrayFromCCStringArray(engine::Array* texts) {
    if (!texts || texts->count() == 0) return nullptr;
    JNIEnv* env = engine::JniBridge::getEnv();
    if (!env) return nullptr;
    std::vector<std::string> items;
    for (engine::Object* object : *texts) {
        auto* text = dynamic_cast<engine::String*>(object);
        if (!text) break;
        items.push_back(text->getString());
    }
    return engine::JniBridge::newStringArray(env, items);
}
