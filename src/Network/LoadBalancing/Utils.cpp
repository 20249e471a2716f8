/*
 * Filters property tables and merges changes into them. The two filters build new tables and leave
 * their argument alone, while the merges edit custom in place.
 */
#include "Network/LoadBalancing/Utils.h"

namespace ExitGames {
namespace LoadBalancing {
namespace Internal {

using Common::Hashtable;

Hashtable Utils::stripToCustomProperties(const Hashtable& properties) {
    Hashtable custom;
    for (const auto& entry : properties)
        if (entry.first.type() == Common::TypeLetter::String && !entry.first.isArray())
            custom.putObject(entry.first, entry.second);
    return custom;
}

Hashtable Utils::stripKeysWithNullValues(const Hashtable& properties) {
    Hashtable kept;
    for (const auto& entry : properties)
        if (!entry.second.isNull()) kept.putObject(entry.first, entry.second);
    return kept;
}

void Utils::mergeIntoCustomProperties(Hashtable& custom, const Hashtable& entries) {
    for (const auto& entry : entries) custom.putObject(entry.first, entry.second);
    // Filtering after the puts lets a null replace the old value first, so both vanish: {a:1, b:2}
    // merged with {a:null} leaves {b:2}.
    custom = stripKeysWithNullValues(custom);
}

bool Utils::mergeCustomProperties(Hashtable& custom, const Hashtable& given, Hashtable& changes) {
    changes = stripToCustomProperties(given);
    if (changes.isEmpty()) return false;
    // Copied before the in-place merge, so that setting a to the value it already has answers
    // false.
    Hashtable before = custom;
    mergeIntoCustomProperties(custom, changes);
    return custom != before;
}

}  // namespace Internal
}  // namespace LoadBalancing
}  // namespace ExitGames
