/*
 * Builds the POST requests that report facts about a player to the backend, and turns their
 * replies into calls of the caller's handler. Each action creates its own controller object, posts
 * the account id first, adds its own fields and sends. Actions with a caller start in newAction
 * and return through processReply, which picks the handler's argument types by the request's tag.
 * An action name used with newAction must therefore be spelled the same in processReply, or its
 * caller is never answered.
 */
#include "Web/UserWebController.h"

#include "App/Create.h"
#include "Web/WebFrame.h"
#include "engine/Array.h"
#include "engine/Values.h"

namespace {

std::string decimal(uint64_t accountId) { return std::to_string(static_cast<long long>(accountId)); }

}  // namespace

UserWebController* UserWebController::create() { return created(new UserWebController()); }

// Returns an unsent request, so the calling method can add its own fields after "userid" and must
// then pass it to send. Without a target or handler no caller record is stored, yet the reply is
// still read and can still start a login.
engine::HttpRequest* UserWebController::newAction(const char* action, uint64_t accountId, engine::Object* target,
                                                  WebHandler handler, void* userData) {
    engine::HttpRequest* request = create()->newActionRequest(action, engine::HttpRequest::Type::Post);
    prepareHttpRequestInternalData(request, target, handler, userData);
    addPostData(request, "userid", decimal(accountId));
    return request;
}

void UserWebController::sendFireAndForget(const char* action, uint64_t accountId) {
    engine::HttpRequest* request = create()->newFireAndForgetRequest(action, engine::HttpRequest::Type::Post);
    addPostData(request, "userid", decimal(accountId));
    send(request);
}

void UserWebController::UpdateAdvertisingId(uint64_t accountId, const char* advertisingId, engine::Object* target,
                                            WebHandler handler) {
    // The copy that the reply hands back travels only when somebody will hear the reply; a
    // caller record is made only then, and the copy goes with it (answered or not).
    engine::String* copy = nullptr;
    // A null id is handed back to the handler as empty text, not as null.
    if (target && handler) copy = engine::String::create(advertisingId ? advertisingId : "");
    engine::HttpRequest* request = newAction("updateadvertisingid", accountId, target, handler, copy);
    // The record holds the user data as a bare pointer; this reference keeps the copy alive until
    // the reply. It has to follow newAction, because storing the caller record puts a new holder
    // on the request and would drop a copy kept earlier.
    webframe::keepWithRequest(request, copy);
    addPostData(request, "advertiseid", advertisingId);
    send(request);
}

std::string UserWebController::joinEmails(engine::Array* emails) {
    std::string joined;
    if (!emails) return joined;
    for (unsigned i = 0; i < emails->count(); ++i) {
        auto* email = dynamic_cast<engine::String*>(emails->objectAtIndex(i));
        if (!email) break;
        // Testing the index is enough because the loop stops at the first element that is not a
        // text, so each earlier one was appended. The texts "a", "", "b" give "a,,b": an empty one
        // keeps its place.
        if (i > 0) joined += ',';
        joined += email->getString();
    }
    return joined;
}

void UserWebController::UploadInfo(uint64_t accountId, engine::Array* emails, engine::Object* target,
                                   WebHandler handler) {
    // Returns before a request exists, so the handler is not called in this case.
    if (!emails || emails->count() == 0) return;
    engine::HttpRequest* request = newAction("uploadinfo", accountId, target, handler);
    addPostData(request, "emails", joinEmails(emails));
    send(request);
}

void UserWebController::UpdateDeviceIdentifier(uint64_t accountId, const char* identifier, engine::Object* target,
                                               WebHandler handler) {
    engine::HttpRequest* request = newAction("updatedeviceidentifier", accountId, target, handler);
    addPostData(request, "identifier", identifier);
    send(request);
}

const char* UserWebController::consentTypeName(int consentType) {
    switch (consentType) {
        case kConsentGdprAd:
            return "GDPR_Ad";
        case kConsentCcpaAd:
            return "CCPA_Ad";
        case kConsentTermsPrivacy:
            return "terms_privacy";
        default:
            return nullptr;
    }
}

void UserWebController::AcceptConsent(uint64_t accountId, int consentType, int version, bool accepted) {
    const char* type = consentTypeName(consentType);
    // Checked before the request is created, so an unknown type leaves no request behind that
    // would need releasing.
    if (!type) return;
    engine::HttpRequest* request = create()->newFireAndForgetRequest("acceptconsent", engine::HttpRequest::Type::Post);
    addPostData(request, "userid", decimal(accountId));
    addPostData(request, "acceptance", accepted ? "1" : "0");
    addPostData(request, "consenttype", type);
    if (version > 0) addPostData(request, "version", std::to_string(version));
    send(request);
}

void UserWebController::UpdateAppsflyer(uint64_t accountId, const char* attributionId, const char* mediaSource,
                                        const char* campaign) {
    engine::HttpRequest* request =
        create()->newFireAndForgetRequest("updateappsflyer", engine::HttpRequest::Type::Post);
    addPostData(request, "userid", decimal(accountId));
    addPostData(request, "appsflyerid", attributionId);
    addPostData(request, "media_source", mediaSource);
    addPostData(request, "campaign", campaign);
    send(request);
}

void UserWebController::UpdateTesmirIconClick(uint64_t accountId) {
    sendFireAndForget("updatetesmiriconclick", accountId);
}

void UserWebController::UpdateTesmirDownloadClick(uint64_t accountId) {
    sendFireAndForget("updatetesmirdownloadclick", accountId);
}

void UserWebController::UpdateAndroidMigrateDownloadClick(uint64_t accountId) {
    sendFireAndForget("updateandroidmigratedownloadclick", accountId);
}

void UserWebController::processReply(const std::string& tag, const Reply& reply) {
    if (tag == "updateadvertisingid") {
        // The cast relies on UpdateAdvertisingId being the sender of this tag and storing either
        // an engine::String or null. The text belongs to that copy, which lasts to the end of the
        // frame, so a handler that needs it longer must copy it.
        auto* copy = static_cast<engine::String*>(reply.userData);
        reply.answer<bool, const char*>(reply.ok(), copy ? copy->getCString() : nullptr);
    } else if (tag == "uploadinfo" || tag == "updatedeviceidentifier") {
        // A failed reply is answered too, with false.
        reply.answer<bool>(reply.ok());
    }
}
