// The native methods the app's Java side calls, exported under their JNI names. Each runs on the
// thread the Java side calls it on, which is the engine's thread (they run game code directly).
#include <jni.h>

#include <string>

#include "App/LoginManager.h"
#include "Data/User.h"
#include "Platform/android/FacebookAndroidJNI.h"
#include "Platform/android/GoogleSignIn.h"
#include "Platform/android/GoogleStore.h"
#include "Platform/android/PlatformSettings.h"
#include "engine/Array.h"
#include "engine/JniBridge.h"
#include "engine/Values.h"

using engine::JniBridge;

namespace {

// Only the exact value JNI_TRUE (1) counts; jboolean is a whole byte, and another nonzero value
// such as 2 reads as false.
bool isTrue(jboolean value) { return value == JNI_TRUE; }

}  // namespace

extern "C" {

// com.quenbrix.bingo.lib.PlatformHelper

JNIEXPORT jlong JNICALL Java_com_quenbrix_bingo_lib_PlatformHelper_getCurrentUserID(JNIEnv*, jclass) {
    // Answers immediately from the current user, which is used without a null test, so Java may
    // ask only when there is one. The cast matches the 64-bit long that Java declares as the
    // return type.
    return static_cast<jlong>(User::getCurrentUser()->getID());
}

JNIEXPORT jint JNICALL Java_com_quenbrix_bingo_lib_PlatformHelper_getCurrentUserLevel(JNIEnv*, jclass) {
    // Needs a current user in the same way as the id above.
    return User::getCurrentUser()->getLevel();
}

// A constant answer: no build setting or user state is consulted.
JNIEXPORT jboolean JNICALL Java_com_quenbrix_bingo_lib_PlatformHelper_isProduction(JNIEnv*, jclass) { return JNI_TRUE; }

// The exported name spells out the Java package, class and method, so renaming any of them on one
// side alone breaks the link, and Java finds out only when it calls the method. The same holds for
// the other exports here.
JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_PlatformHelper_getAdvertisingIDComplete(JNIEnv* env, jclass,
                                                                                           jlong callback,
                                                                                           jstring advertisingID) {
    // Zero means that nobody waits for the answer, so the text is not even converted.
    if (callback == 0) return;
    std::string id = JniBridge::toUtf8(env, advertisingID);
    // A missing id is passed as null, not as "". The pointer refers to the local string and is
    // valid only during this call.
    PlatformSettings::advertisingIDComplete(callback, advertisingID ? id.c_str() : nullptr);
}

JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_PlatformHelper_getAllValidAccountEmailsComplete(
    JNIEnv* env, jclass, jlong callback, jobjectArray emails) {
    // As above, no receiver means no work.
    if (callback == 0) return;
    engine::Array* list = nullptr;
    // The null test must come first, since GetArrayLength may not be given null. A null and an
    // empty array both leave list null.
    if (emails && env->GetArrayLength(emails) > 0) {
        list = engine::Array::create();
        // Empty entries are dropped: three e-mails with one empty give a list of two. If all are
        // empty, the receiver gets an empty list rather than null.
        for (const std::string& email : JniBridge::toStringVector(env, emails))
            if (!email.empty()) list->addObject(engine::String::create(email));
    }
    PlatformSettings::allValidAccountEmailsComplete(callback, list);
}

// com.quenbrix.appsflyer.AppsFlyer

JNIEXPORT void JNICALL Java_com_quenbrix_appsflyer_AppsFlyer_nativeUpdateAppsflyerInfo(JNIEnv* env, jclass,
                                                                                       jstring mediaSource,
                                                                                       jstring campaign) {
    // Both texts are copied into locals that live until the function returns, so the pointers
    // passed below stay valid for the whole call.
    std::string media = JniBridge::toUtf8(env, mediaSource);
    std::string name = JniBridge::toUtf8(env, campaign);
    // Each value is judged on its own: a missing campaign is passed as null even when the media
    // source is present, and an empty text stays "".
    LoginManager::getInstance()->setAppsflyerCampaignInfo(mediaSource ? media.c_str() : nullptr,
                                                          campaign ? name.c_str() : nullptr);
}

// com.quenbrix.google.billing.GoogleStore

JNIEXPORT void JNICALL Java_com_quenbrix_google_billing_GoogleStore_queryItemsComplete(JNIEnv* env, jclass,
                                                                                       jlong callback, jint error,
                                                                                       jstring message,
                                                                                       jobjectArray details) {
    // The message and details go on as Java references, valid only until this native returns; the
    // handler converts what it needs before then.
    GoogleStore::queryItemsComplete(env, callback, error, message, details);
}

// The parameters must keep the order of the Java declaration. The two booleans and the run of
// strings have equal types, so a swap would still compile and would only mix up the values.
JNIEXPORT void JNICALL Java_com_quenbrix_google_billing_GoogleStore_purchaseItemComplete(
    JNIEnv* env, jclass, jboolean recover, jboolean cancelled, jint error, jstring message, jstring sku, jint quantity,
    jstring orderID, jstring receipt, jstring signature, jstring token, jstring extra) {
    // The flags become plain bool here, while the strings are left for the handler to convert.
    GoogleStore::purchaseItemComplete(env, isTrue(recover), isTrue(cancelled), error, message, sku, quantity, orderID,
                                      receipt, signature, token, extra);
}

// com.quenbrix.facebook.FacebookAndroid

JNIEXPORT void JNICALL Java_com_quenbrix_facebook_FacebookAndroid_onLoginComplete(JNIEnv* env, jclass, jlong callback,
                                                                                  jlong userData, jboolean success,
                                                                                  jstring message) {
    // callback and userData are the two numbers Java was given with the request, returned
    // unchanged so that the handler can find the waiting entry.
    FacebookAndroidJNI::onLoginComplete(env, callback, userData, isTrue(success), message);
}

JNIEXPORT void JNICALL Java_com_quenbrix_facebook_FacebookAndroid_onRequestGraphAPIComplete(
    JNIEnv* env, jclass, jlong callback, jlong userData, jstring result, jstring error) {
    // Either string may be null; both are passed on untested, and the handler tells success from
    // failure.
    FacebookAndroidJNI::onRequestGraphAPIComplete(env, callback, userData, result, error);
}

JNIEXPORT void JNICALL Java_com_quenbrix_facebook_FacebookAndroid_onPresentRequestDialogComplete(
    JNIEnv* env, jclass, jlong callback, jlong userData, jstring requestID, jobjectArray recipients, jstring error) {
    // The recipients stay a Java array here, so this layer neither reads nor checks its elements.
    FacebookAndroidJNI::onPresentRequestDialogComplete(env, callback, userData, requestID, recipients, error);
}

JNIEXPORT void JNICALL Java_com_quenbrix_facebook_FacebookAndroid_onRequestNewReadPermissionsComplete(
    JNIEnv* env, jclass, jlong callback, jlong userData, jstring error) {
    // There is no success flag in this answer; the error text is all the handler receives about
    // the outcome.
    FacebookAndroidJNI::onRequestNewReadPermissionsComplete(env, callback, userData, error);
}

// com.quenbrix.google.GoogleSignIn

JNIEXPORT void JNICALL Java_com_quenbrix_google_GoogleSignIn_GoogleAccountLoginCallback(JNIEnv* env, jclass,
                                                                                        jstring email) {
    // No callback id comes with this answer, because the result is announced by notification
    // instead of being returned to one caller.
    GoogleSignIn::accountLoginCallback(env, email);
}

}  // extern "C"
