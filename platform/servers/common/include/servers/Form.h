#pragma once

#include <string>
#include <utility>
#include <vector>

namespace servers {

// Name/value pairs in the order they arrived; a name may repeat.
using Fields = std::vector<std::pair<std::string, std::string>>;

// Decodes application/x-www-form-urlencoded text: "+" is a space, "%xx" the byte xx (either
// case); a "%" not followed by two hex digits stays as it is.
std::string urlDecode(const std::string& text);

// Splits "a=1&b=2" into decoded pairs. Empty pieces are skipped; a piece without "=" is a name
// with an empty value.
Fields parseForm(const std::string& text);

// Splits a Cookie header ("a=1; b=2") into pairs; values are taken as they are.
Fields parseCookies(const std::string& header);

// The first value under a name, or null.
const std::string* findField(const Fields& fields, const std::string& name);

}  // namespace servers
