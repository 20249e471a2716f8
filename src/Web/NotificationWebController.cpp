/*
 * Sends the player's push ids and hands copies of them back to the caller with the outcome.
 * UpdateToken puts the copies in a SentToken that travels as the request's user data, and
 * processReply reads them from there.
 */
#include "Web/NotificationWebController.h"

#include "App/Create.h"
#include "Web/WebFrame.h"
#include "engine/Object.h"
#include "engine/RefPtr.h"

namespace {

// What UpdateToken sent, handed back to its caller with the reply.
struct SentToken : engine::Object {
    std::string pushUserId;
    std::string pushToken;
    // The flags tell a null argument from an empty string, which the copies alone cannot, so the
    // handler gets null back where null was sent.
    bool hasUserId = false;
    bool hasToken = false;
};

}  // namespace

NotificationWebController* NotificationWebController::create() { return created(new NotificationWebController()); }

void NotificationWebController::UpdateToken(const char* pushUserId, const char* pushToken, engine::Object* target,
                                            WebHandler handler) {
    engine::HttpRequest* request = create()->newActionRequest("updatetoken", engine::HttpRequest::Type::Post);
    // The copies travel only when a caller will hear the reply; they go with the caller record,
    // answered or not.
    engine::RefPtr<SentToken> sent;
    if (target && handler) {
        sent = engine::RefPtr<SentToken>::adopt(new SentToken());
        sent->hasUserId = pushUserId != nullptr;
        sent->hasToken = pushToken != nullptr;
        if (pushUserId) sent->pushUserId = pushUserId;
        if (pushToken) sent->pushToken = pushToken;
    }
    prepareHttpRequestInternalData(request, target, handler, sent.get());
    // The local RefPtr gives up its reference when this function returns, while processReply reads
    // the record later through a raw pointer, so the request has to hold it.
    webframe::keepWithRequest(request, sent.get());
    addPostData(request, "push_id", pushUserId);
    addPostData(request, "token", pushToken);
    addPostData(request, "newformat", "1");
    send(request);
}

void NotificationWebController::processReply(const std::string& tag, const Reply& reply) {
    if (tag != "updatetoken") return;
    auto* sent = static_cast<SentToken*>(reply.userData);
    // Null when no caller was given. The strings passed on point into the record, so a handler
    // must copy what it wants to keep.
    if (sent) {
        reply.answer<bool, const char*, const char*>(reply.ok(), sent->hasUserId ? sent->pushUserId.c_str() : nullptr,
                                                     sent->hasToken ? sent->pushToken.c_str() : nullptr);
    }
}
