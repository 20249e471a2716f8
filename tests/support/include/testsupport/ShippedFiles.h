#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {

// A data file shipped under the assets' "xml/" folder, as text ("" when it cannot be read). The
// tests run with BINGO_ASSETS_DIR set to the assets folder.
inline std::string shippedDataFile(const std::string& name) {
    const char* assets = std::getenv("BINGO_ASSETS_DIR");
    std::ifstream in(std::string(assets ? assets : "assets") + "/xml/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped data file announcing version `to` in place of `from`, with the first `find` (when
// given) replaced by `replace`.
inline std::string shippedDataFileWithVersion(const std::string& name, const std::string& from, const std::string& to,
                                              const std::string& find = "", const std::string& replace = "") {
    std::string text = shippedDataFile(name);
    const std::string old = "<fileVersion>" + from + "</fileVersion>";
    const size_t at = text.find(old);
    if (at != std::string::npos) text.replace(at, old.size(), "<fileVersion>" + to + "</fileVersion>");
    if (!find.empty()) {
        const size_t hit = text.find(find);
        if (hit != std::string::npos) text.replace(hit, find.size(), replace);
    }
    return text;
}

}  // namespace testsupport
