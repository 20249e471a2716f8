/*
 * Reads the named hex blocks of a text document into byte strings, keyed by block name, so tests
 * can compare against the documented bytes. A file that can't be opened gives an empty map.
 */
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "realtime/Bytes.h"

namespace rttest {

// The hex blocks of the protocol document: "```hex <name>" ... "```", '#' starts a comment.
inline std::map<std::string, realtime::Bytes> protocolDocumentBlocks(const char* path) {
    std::ifstream in(path);
    std::map<std::string, realtime::Bytes> blocks;
    std::string line, name;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!inside && line.rfind("```hex ", 0) == 0) {
            name = line.substr(7);
            // Creates the entry at once, so a block without bytes is still found.
            blocks[name];
            inside = true;
            continue;
        }
        if (inside && line.rfind("```", 0) == 0) {
            inside = false;
            continue;
        }
        if (!inside) continue;
        // Without a '#', find gives npos and substr keeps the whole line.
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        while (words >> word) blocks[name].push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    }
    return blocks;
}

}  // namespace rttest
