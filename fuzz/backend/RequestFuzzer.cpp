// What the web backend stand-in reads from outside: form bodies and queries, cookie headers,
// the player store snapshot and the fault lists of its configuration. The first byte picks the
// reader; a snapshot that loads must write out and load again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "servers/Form.h"
#include "servers/Json.h"
#include "servers/PlayerStore.h"
#include "servers/backend/BackendFaults.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 4) {
        case 0: {
            for (const auto& field : servers::parseForm(text)) {
                servers::JsonPtr object(json_object());
                servers::setString(object.get(), "value", field.second);
                if (servers::dumpJson(object.get()).empty()) __builtin_trap();
            }
            break;
        }
        case 1:
            servers::parseCookies(text);
            break;
        case 2: {
            servers::PlayerStore store;
            if (store.loadJson(text)) {
                std::string once = store.toJson();
                servers::PlayerStore again;
                if (!again.loadJson(once) || again.toJson() != once) __builtin_trap();
            }
            break;
        }
        default: {
            servers::JsonPtr list = servers::parseJson(text);
            servers::backend::BackendFaults faults;
            faults.armFromJson(list.get(), nullptr);
            faults.fire("/info/mobilestart");
            break;
        }
    }
    return 0;
}
