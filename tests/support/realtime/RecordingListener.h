/*
 * Keeps the callbacks of a Photon peer as entries that a test can read back in order. Statuses,
 * responses, events and pings share one list, so their order among each other can be checked,
 * while debug lines go to a list of their own. The query methods filter the shared list by kind.
 * Two optional hooks let a test react to a status or a response while the peer is still inside the
 * callback.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "ExitGames/Photon.h"

namespace rttest {

// Remembers every callback of a peer in order.
class RecordingListener : public ExitGames::Photon::PhotonListener {
public:
    // One callback of any kind. Only the fields that belong to its kind are filled and the rest
    // keep their defaults, so look at kind before reading the others.
    struct Entry {
        enum class Kind { Status, Response, Event, Ping, Debug };
        explicit Entry(Kind k) : kind(k) {}
        Kind kind;
        int code = 0;  // status, op code, event code, debug level
        ExitGames::Photon::OperationResponse response;
        ExitGames::Photon::OperationEvent event;
        ExitGames::Common::JString text;
        unsigned int ms = 0;
    };

    void debugReturn(int level, const ExitGames::Common::JString& text) override {
        Entry e{Entry::Kind::Debug};
        e.code = level;
        e.text = text;
        // Kept apart from entries, so that extra log output does not shift the positions a test
        // checks.
        debug.push_back(e);
    }
    void onOperationResponse(const ExitGames::Photon::OperationResponse& response) override {
        Entry e{Entry::Kind::Response};
        e.code = response.opCode();
        e.response = response;
        entries.push_back(e);
        // The entry is stored before the hook runs, so the hook finds this response in entries. It
        // gets the peer's own object, not the stored copy.
        if (onResponse) onResponse(response);
    }
    void onStatusChanged(int statusCode) override {
        Entry e{Entry::Kind::Status};
        e.code = statusCode;
        entries.push_back(e);
        // Same order as for responses: a hook that calls countStatus() already counts this status.
        if (onStatus) onStatus(statusCode);
    }
    void onEvent(const ExitGames::Photon::OperationEvent& event) override {
        Entry e{Entry::Kind::Event};
        e.code = event.code();
        e.event = event;
        entries.push_back(e);
    }
    void onPingResponse(const ExitGames::Common::JString& address, unsigned int ms) override {
        Entry e{Entry::Kind::Ping};
        // A ping has no code, so code stays 0; the address is in text and the time in ms.
        e.text = address;
        e.ms = ms;
        entries.push_back(e);
    }

    std::vector<int> statuses() const {
        // Codes come in order of arrival with repeats kept: connecting twice shows the same code
        // twice.
        std::vector<int> out;
        for (const auto& e : entries)
            if (e.kind == Entry::Kind::Status) out.push_back(e.code);
        return out;
    }
    std::vector<ExitGames::Photon::OperationResponse> responses() const {
        // Returns copies, so the result stays valid when later callbacks make entries grow.
        std::vector<ExitGames::Photon::OperationResponse> out;
        for (const auto& e : entries)
            if (e.kind == Entry::Kind::Response) out.push_back(e.response);
        return out;
    }
    std::vector<ExitGames::Photon::OperationEvent> events() const {
        std::vector<ExitGames::Photon::OperationEvent> out;
        for (const auto& e : entries)
            if (e.kind == Entry::Kind::Event) out.push_back(e.event);
        return out;
    }
    bool hasStatus(int code) const {
        for (const auto& e : entries)
            if (e.kind == Entry::Kind::Status && e.code == code) return true;
        return false;
    }
    int countStatus(int code) const {
        // Counts repeats, for tests where a status must come exactly once; hasStatus() stops at
        // the first match.
        int n = 0;
        for (const auto& e : entries)
            if (e.kind == Entry::Kind::Status && e.code == code) ++n;
        return n;
    }

    std::vector<Entry> entries;
    std::vector<Entry> debug;
    // Both hooks may stay empty. Events, pings and debug lines have none.
    std::function<void(int)> onStatus;
    std::function<void(const ExitGames::Photon::OperationResponse&)> onResponse;
};

}  // namespace rttest
