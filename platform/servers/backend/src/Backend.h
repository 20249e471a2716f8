#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Router.h"
#include "Sessions.h"
#include "servers/Certificates.h"
#include "servers/PlayerStore.h"
#include "servers/RequestLog.h"
#include "servers/backend/BackendConfig.h"
#include "servers/backend/BackendFaults.h"

namespace servers::backend {

class HttpsFront;
class PlainImageListener;

// The server's insides, shared by the server object and the route handlers.
class Backend {
public:
    explicit Backend(BackendConfig config);
    ~Backend();

    bool start();
    void stop();
    void step();

    // The Facebook identity an access token stands for.
    std::optional<FacebookUser> facebookUserByToken(const std::string& token) const;
    void addFacebookUser(const FacebookUser& user);

    // Contents of a fixture file below the fixtures folder; nothing when it is missing.
    std::optional<std::string> readFixture(const std::string& relativePath) const;
    int64_t wallNow() const;

    BackendConfig config;
    std::shared_ptr<PlayerStore> store;
    std::shared_ptr<TestCertificates> certificates;
    std::shared_ptr<TestCertificates> untrustedCertificates;
    BackendFaults faults;
    Sessions sessions;
    RequestLog log;
    Router router;

    int port = 0;
    int plainImagesPort = 0;  // 0 while the plain-HTTP image listener is off
    std::string error;
    std::atomic<bool> running{false};
    std::atomic<int> held{0};

private:
    enum class HoldEnd { Due, Released, ClientGone, Stopping };

    void handle(const httplib::Request& request, httplib::Response& response);
    Reply route(const std::string& method, const RoutePath& path, const Fields& query, const Fields& form,
                const Fields& cookies);
    HoldEnd hold(int fd, std::optional<int64_t> dueMicros);
    bool setupTls(SSL_CTX& ctx);
    static int selectCertificate(SSL* ssl, void* self);

    bool ownsStore_ = true;
    std::unique_ptr<HttpsFront> http_;
    std::unique_ptr<PlainImageListener> plainImages_;
    std::atomic<bool> stopping_{false};
    std::mutex waitMutex_;
    std::condition_variable waitCv_;
    mutable std::mutex facebookMutex_;
    std::vector<FacebookUser> facebookUsers_;
};

// Standard base64 (padded) into bytes; false for text that is not.
bool decodeBase64(const std::string& text, std::string& bytes);

// The route tables of each controller.
void addAccountRoutes(Router& router);
void addUserRoutes(Router& router);
void addInfoRoutes(Router& router);
void addResourceRoutes(Router& router);
void addBonusRoutes(Router& router);
void addChallengeRoutes(Router& router);
void addPurchaseRoutes(Router& router);
void addNotificationRoutes(Router& router);
void addSocialRoutes(Router& router);
void addCollectionRoutes(Router& router);

// The coins of the daily login bonus a new player starts with.
constexpr int64_t kDailyBonusCoins = 500;

}  // namespace servers::backend
