#include "Platform/android/PlatformSettings.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "Platform/android/JavaCall.h"
#include "Platform/android/NativeCallbacks.h"
#include "engine/Array.h"
#include "engine/HttpClient.h"
#include "engine/Values.h"

namespace {

constexpr const char* kClass = PlatformSettings::kJavaClass;
constexpr const char* kStringSig = "()Ljava/lang/String;";
constexpr const char* kEmpty = "";

// Copies text into a buffer of the given size, cut to size - 1, always terminated.
void copyCut(char* buffer, size_t size, const std::string& text) {
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// One cached answer of a "()Ljava/lang/String;" method. The buffer is written at most once,
// under the lock, and only while it is empty; a reader is handed the buffer only once it holds
// its final text (or the shared "" otherwise), so nobody reads it while it is written.
template <size_t N>
class TextCache {
public:
    explicit TextCache(const char* method) : method_(method) {}

    const char* get() {
        if (filled_.load(std::memory_order_acquire)) return buffer_;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!filled_.load(std::memory_order_relaxed)) {
            std::string answer;
            JavaCall call(kClass, method_, kStringSig);
            if (call.callString(answer) && !answer.empty()) {
                copyCut(buffer_, N, answer);
                filled_.store(true, std::memory_order_release);
            }
        }
        return filled_.load(std::memory_order_relaxed) ? buffer_ : kEmpty;
    }

private:
    const char* method_;
    std::mutex mutex_;
    std::atomic<bool> filled_{false};
    char buffer_[N] = {};
};

TextCache<10> gApplicationName("getApplicationName");
TextCache<10> gApplicationVersion("getApplicationVersion");
TextCache<30> gDeviceName("getDeviceName");
TextCache<20> gOSName("getOSName");
TextCache<10> gOSVersion("getOSVersion");
TextCache<10> gPreferredLanguage("getPreferredLanguage");
TextCache<10> gCountryCode("getCountryCode");
TextCache<10> gTimeZone("getTimeZone");
TextCache<255> gUserAgent("getUserAgentString");
TextCache<255> gReviewLink("getAppReviewLink");
TextCache<512> gGoogleAccountEmail("getGoogleAccountEmail");
TextCache<512> gValidAccountEmail("getValidAccountEmail");

// Texts refilled at every call: the buffer changes, so each call returns it under its lock and
// the caller reads it before the next call of the same getter (as the interface says).
std::mutex gLocaleMutex;
char gLocale[10] = {};
std::mutex gDeviceIdMutex;
char gDeviceId[20] = {};

std::mutex gDensityMutex;
float gDensity = 0.0f;

std::mutex gAmazonMutex;
bool gAmazonKnown = false;
bool gAmazonValue = false;

bool askBool(const char* method) {
    bool value = false;
    JavaCall call(kClass, method, "()Z");
    return call.callBool(value) && value;
}

// A static "(Ljava/lang/String;)V" call; nothing for a null text.
void sendText(const char* method, const char* text) {
    if (!text) return;
    JavaCall call(kClass, method, "(Ljava/lang/String;)V");
    if (call) call.callVoid({jarg(call.str(text))});
}

struct AdvertisingIDRecord {
    PlatformSettings::AdvertisingIDCallback callback = nullptr;
};
struct AccountEmailsRecord {
    PlatformSettings::AccountEmailsCallback callback = nullptr;
};

// A "(J)V" question answered later: the record waits in the callback table under the id that
// Java gets; when Java cannot be reached the record is dropped again (no answer will come).
template <class Record>
void askLater(const char* method, const Record& record) {
    JavaCall call(kClass, method, "(J)V");
    if (!call) return;
    jlong id = NativeCallbacks::add(record);
    if (!call.callVoid({jarg(id)})) {
        Record dropped;
        NativeCallbacks::take(id, dropped);
    }
}

}  // namespace

const char* PlatformSettings::ApplicationName() { return gApplicationName.get(); }
const char* PlatformSettings::ApplicationVersion() { return gApplicationVersion.get(); }
const char* PlatformSettings::DeviceName() { return gDeviceName.get(); }
const char* PlatformSettings::OSName() { return gOSName.get(); }
const char* PlatformSettings::OSVersion() { return gOSVersion.get(); }
const char* PlatformSettings::PreferredLanguage() { return gPreferredLanguage.get(); }
const char* PlatformSettings::CountryCode() { return gCountryCode.get(); }
const char* PlatformSettings::TimeZone() { return gTimeZone.get(); }
const char* PlatformSettings::UserAgentString() { return gUserAgent.get(); }
const char* PlatformSettings::getAppReviewLink() { return gReviewLink.get(); }
const char* PlatformSettings::getGoogleAccountEmail() { return gGoogleAccountEmail.get(); }
const char* PlatformSettings::getValidAccountEmail() { return gValidAccountEmail.get(); }

const char* PlatformSettings::Locale() {
    const char* language = PreferredLanguage();
    const char* country = CountryCode();
    std::lock_guard<std::mutex> lock(gLocaleMutex);
    std::snprintf(gLocale, sizeof gLocale, "%s_%s", language, country);
    return gLocale;
}

const char* PlatformSettings::deviceIdentifier() {
    std::string answer;
    JavaCall call(kClass, "deviceIdentifier", kStringSig);
    bool ok = call.callString(answer);
    std::lock_guard<std::mutex> lock(gDeviceIdMutex);
    copyCut(gDeviceId, sizeof gDeviceId, ok ? answer : std::string());
    return gDeviceId;
}

float PlatformSettings::ScreenDensity() {
    std::lock_guard<std::mutex> lock(gDensityMutex);
    if (gDensity == 0.0f) {
        float value = 0.0f;
        JavaCall call(kClass, "getScreenDensity", "()F");
        gDensity = call.callFloat(value) ? value : 1.0f;
        // A density of 0 would be asked again at every call; the answer is kept as it came
        // unless it is 0, which stands for "not asked yet".
        if (gDensity == 0.0f) gDensity = 1.0f;
    }
    return gDensity;
}

bool PlatformSettings::isRemoteNotificationEnabled() { return askBool("isRemoteNotificationEnabled"); }

bool PlatformSettings::shouldPromptNotification() { return askBool("shouldPromptNotification"); }

bool PlatformSettings::isAmazon() {
    std::lock_guard<std::mutex> lock(gAmazonMutex);
    if (!gAmazonKnown) {
        bool value = false;
        JavaCall call(kClass, "isAmazonDevice", "()Z");
        if (call.callBool(value)) {
            gAmazonKnown = true;
            gAmazonValue = value;
        }
    }
    return gAmazonKnown && gAmazonValue;
}

bool PlatformSettings::isApplicationInstalled(const char* packageName) {
    if (!packageName) return false;
    bool value = false;
    JavaCall call(kClass, "isApplicationInstalled", "(Ljava/lang/String;)Z");
    return call && call.callBool(value, {jarg(call.str(packageName))}) && value;
}

bool PlatformSettings::gotoURL(const char* url) {
    if (!url) return false;
    bool value = false;
    JavaCall call(kClass, "gotoURL", "(Ljava/lang/String;)Z");
    return call && call.callBool(value, {jarg(call.str(url))}) && value;
}

bool PlatformSettings::openAppStore(const char* storeURL, const char* source) {
    (void)source;
    return gotoURL(storeURL);
}

void PlatformSettings::gotoApplication(const char* packageName) { sendText("gotoApplication", packageName); }

void PlatformSettings::copyToClipboard(const char* text) { sendText("copyToClipboard", text); }

void PlatformSettings::crashLog(const char* text) { sendText("crashLog", text); }

engine::String* PlatformSettings::MD5(const char* text) {
    if (!text) return nullptr;
    std::string digest;
    bool isNull = true;
    JavaCall call(kClass, "MD5", "(Ljava/lang/String;)Ljava/lang/String;");
    if (!call || !call.callString(digest, &isNull, {jarg(call.str(text))}) || isNull) return nullptr;
    return engine::String::create(digest);
}

void PlatformSettings::openEmail(const char* recipient, const char* subject, const char* body,
                                 const char* attachmentPath) {
    JavaCall call(kClass, "openEmail", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    if (!call) return;
    call.callVoid(
        {jarg(call.str(recipient)), jarg(call.str(subject)), jarg(call.str(body)), jarg(call.str(attachmentPath))});
}

void PlatformSettings::sendMessage(const char* text, SendMessageCallback callback) {
    {
        JavaCall call(kClass, "sendMessage", "(Ljava/lang/String;)V");
        if (call) call.callVoid({jarg(call.str(text))});
    }
    if (callback) callback(false, nullptr);
}

void PlatformSettings::registerRemoteNotification() {
    JavaCall call(kClass, "registerRemoteNotification", "()V");
    call.callVoid();
}

void PlatformSettings::exitApplication() {
    JavaCall call(kClass, "exitApplication", "()V");
    call.callVoid();
}

void PlatformSettings::getAdvertisingID(AdvertisingIDCallback callback) {
    if (callback) askLater("getAdvertisingID", AdvertisingIDRecord{callback});
}

void PlatformSettings::getAllValidAccountEmails(AccountEmailsCallback callback) {
    if (callback) askLater("getAllValidAccountEmails", AccountEmailsRecord{callback});
}

jobject PlatformSettings::getActivity() {
    JavaCall call(kClass, "getActivity", "()Landroid/app/Activity;");
    return call.callObject();
}

void PlatformSettings::installHttpUserAgent() {
    // Asked here first, on the thread that sets the client up: the transfers on the client's
    // worker then find it cached, and the Java side is asked at one known point of the start-up
    // rather than whenever the first transfer runs.
    UserAgentString();
    engine::HttpClient::getInstance()->setUserAgentProvider([] { return std::string(UserAgentString()); });
}

void PlatformSettings::advertisingIDComplete(jlong callback, const char* advertisingID) {
    AdvertisingIDRecord record;
    if (!NativeCallbacks::take(callback, record)) return;
    record.callback(advertisingID);
}

void PlatformSettings::allValidAccountEmailsComplete(jlong callback, engine::Array* emails) {
    AccountEmailsRecord record;
    if (!NativeCallbacks::take(callback, record)) return;
    record.callback(emails);
}
