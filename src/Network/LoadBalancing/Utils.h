#pragma once

#include "ExitGames/Common.h"

namespace ExitGames {
namespace LoadBalancing {
namespace Internal {

class Utils {
public:
    // A new table with only the entries whose key is a string (the custom properties), in table
    // order.
    static Common::Hashtable stripToCustomProperties(const Common::Hashtable& properties);
    // A new table without the entries whose value is the null object.
    static Common::Hashtable stripKeysWithNullValues(const Common::Hashtable& properties);

    // Puts every entry into custom (adding or replacing), then drops the entries of custom whose
    // value is the null object, so a null value deletes a property.
    static void mergeIntoCustomProperties(Common::Hashtable& custom, const Common::Hashtable& entries);
    // Merges the string-keyed entries of given into custom as above. changes receives those
    // entries (null values included); the answer is whether custom changed.
    static bool mergeCustomProperties(Common::Hashtable& custom, const Common::Hashtable& given,
                                      Common::Hashtable& changes);
};

}  // namespace Internal
}  // namespace LoadBalancing
}  // namespace ExitGames
