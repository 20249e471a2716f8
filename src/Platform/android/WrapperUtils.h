#pragma once

#include <jni.h>

#include <cstddef>

namespace engine {
class Array;
class Dictionary;
}  // namespace engine

// Conversions for Java calls that take structured arguments.
class WrapperUtils {
public:
    // Empties the buffer (when there is one and size is not 0); then, for a dictionary with text
    // values, writes the compact JSON object of its entries (key -> text, in the dictionary's
    // order) cut to size - 1. An empty object writes nothing. Values that are not engine strings
    // are left out.
    static void convertDictionary(engine::Dictionary* dictionary, char* buffer, size_t size);

    // A new Java String[] (a local reference of the calling thread) of the texts in order,
    // stopping at the first entry that is not an engine string; null for a null or empty array,
    // without a JNI environment, or when it cannot be made.
    static jobjectArray newJObjectArrayFromCCStringArray(engine::Array* texts);
};
