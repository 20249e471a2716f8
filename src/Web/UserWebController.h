#pragma once

#include <cstdint>
#include <string>

#include "Web/WebControllerBase.h"

namespace engine {
class Array;
}

// The backend's "user" controller: facts about the player that the backend records. Every action
// is a POST with "userid" first. Handlers:
//   UpdateAdvertisingId:               (bool ok, const char* the advertising id that was sent)
//   UploadInfo, UpdateDeviceIdentifier: (bool ok)
// The other actions are fire-and-forget: no caller, their replies are not read and start no login.
class UserWebController : public WebControllerBase {
public:
    enum ConsentType { kConsentGdprAd = 1, kConsentCcpaAd = 2, kConsentTermsPrivacy = 3 };

    static UserWebController* create();
    const char* controllerName() const override { return "user"; }

    // "userid", "advertiseid".
    static void UpdateAdvertisingId(uint64_t accountId, const char* advertisingId, engine::Object* target,
                                    WebHandler handler);
    // "userid", "emails" = the texts (engine::String) joined by "," up to the first element that
    // is not one. Nothing at all for a null or empty array.
    static void UploadInfo(uint64_t accountId, engine::Array* emails, engine::Object* target, WebHandler handler);
    // "userid", "identifier".
    static void UpdateDeviceIdentifier(uint64_t accountId, const char* identifier, engine::Object* target,
                                       WebHandler handler);
    // "userid", "acceptance" = "1"/"0", "consenttype" = "GDPR_Ad", "CCPA_Ad" or "terms_privacy",
    // "version" (only above 0). Nothing for a type outside 1..3.
    static void AcceptConsent(uint64_t accountId, int consentType, int version, bool accepted);
    // "userid", then "appsflyerid", "media_source", "campaign", each when not null.
    static void UpdateAppsflyer(uint64_t accountId, const char* attributionId, const char* mediaSource,
                                const char* campaign);
    // "userid" alone.
    static void UpdateTesmirIconClick(uint64_t accountId);
    static void UpdateTesmirDownloadClick(uint64_t accountId);
    static void UpdateAndroidMigrateDownloadClick(uint64_t accountId);

    // The consent type's text; null outside 1..3.
    static const char* consentTypeName(int consentType);
    // The e-mails field as UploadInfo sends it.
    static std::string joinEmails(engine::Array* emails);

protected:
    void processReply(const std::string& tag, const Reply& reply) override;

private:
    UserWebController() = default;
    static engine::HttpRequest* newAction(const char* action, uint64_t accountId, engine::Object* target,
                                          WebHandler handler, void* userData = nullptr);
    static void sendFireAndForget(const char* action, uint64_t accountId);
};
