/*
 * Collects what the application is to be told in one queue: statuses, responses, events, ping
 * results and log lines. Items are appended at the back and popIncoming takes them from the front,
 * so they come out in the order they were queued. Except for log lines, an append ends in pushed,
 * which adds a warning when the queue grows too long.
 */
#include <cstdarg>

#include "ExitGames/Photon/PeerTransport.h"

namespace ExitGames {
namespace Photon {

namespace {
constexpr std::size_t kIncomingWarningSize = 100;
}

PeerContext::PeerContext() : logger(Common::DebugLevel::Error) {}

// The warning is appended directly, as queueStatus would call this method again. At 101 items it
// becomes the 102nd, and no other follows until popIncoming brings the size down to 100.
void PeerContext::pushed() {
    if (!incomingWarned_ && incoming_.size() > kIncomingWarningSize) {
        incomingWarned_ = true;
        IncomingItem warning;
        warning.kind = IncomingItem::Kind::Status;
        warning.code = StatusCode::IncomingQueueWarning;
        incoming_.push_back(std::move(warning));
    }
}

// Each item is made in its place in the queue, not made aside and moved in.
void PeerContext::queueStatus(int statusCode) {
    IncomingItem& item = incoming_.emplace_back();
    item.kind = IncomingItem::Kind::Status;
    item.code = statusCode;
    pushed();
}

void PeerContext::queueResponse(OperationResponse response, int byteCount) {
    IncomingItem& item = incoming_.emplace_back();
    item.kind = IncomingItem::Kind::Response;
    item.byteCount = byteCount;
    item.response = std::move(response);
    pushed();
}

void PeerContext::queueEvent(OperationEvent event, int byteCount) {
    IncomingItem& item = incoming_.emplace_back();
    item.kind = IncomingItem::Kind::Event;
    item.byteCount = byteCount;
    item.event = std::move(event);
    pushed();
}

void PeerContext::queuePingResult(const Common::JString& address, unsigned int ms) {
    IncomingItem item;
    item.kind = IncomingItem::Kind::PingResult;
    item.text = address;
    item.pingMs = ms;
    incoming_.push_back(std::move(item));
    pushed();
}

// A disabled level returns before any formatting is done. Debug items add to the queue size but do
// not run the check in pushed.
void PeerContext::log(int debugLevel, const wchar_t* format, ...) {
    if (!logger.isEnabled(debugLevel)) return;
    va_list args;
    va_start(args, format);
    IncomingItem item;
    item.kind = IncomingItem::Kind::Debug;
    item.code = debugLevel;
    item.text = Common::formatString(format, args);
    va_end(args);
    incoming_.push_back(std::move(item));
}

// On an empty queue item is left unchanged.
bool PeerContext::popIncoming(IncomingItem& item) {
    if (incoming_.empty()) return false;
    item = std::move(incoming_.front());
    incoming_.pop_front();
    if (incoming_.size() <= kIncomingWarningSize) incomingWarned_ = false;
    return true;
}

}  // namespace Photon
}  // namespace ExitGames
