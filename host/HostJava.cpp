/*
 * Gives the host one set of surface and life-cycle calls that work with or without a Java virtual
 * machine. Starting with the two folders tries to bring up an embedded VM, and running_ turns true
 * once every step of that has worked. From then on each call goes through a static method of the
 * Java renderer class, while a false running_ sends the same call straight to the library's native
 * function. The work the Java side has queued and its call log exist only with a VM, so draining
 * does nothing and the log comes back empty without one.
 */
#include "HostJava.h"

#include "Platform/android/RendererNatives.h"
#include "engine/JniBridge.h"
#ifdef BINGO_HOST_JVM
#include "jvmhost/JvmHost.h"
#endif

namespace host {

bool HostJava::start(const std::string& filesDir, const std::string& cacheDir, std::string& error) {
#ifdef BINGO_HOST_JVM
    jvmhost::JvmOptions options;
    options.properties = {
        {"bingo.filesDir", filesDir}, {"bingo.cacheDir", cacheDir}, {"bingo.package", "com.quenbrix.bingo"}};
    JavaVM* vm = jvmhost::createJavaVM(options, &error);
    if (!vm) return false;
    JNIEnv* env = nullptr;
    vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4);
    // Natives that find no counterpart are collected here instead of ending the binding, and the
    // error names just the first of them.
    std::vector<std::string> missing;
    if (!env || !jvmhost::bindLibraryNatives(env, nullptr, &missing, &error)) return false;
    if (!missing.empty()) {
        error = "the library does not export " + missing.front();
        return false;
    }
    JNI_OnLoad(vm, nullptr);
    // Set last, so a failure in an earlier step leaves the object calling the natives directly.
    running_ = true;
    return true;
#else
    (void)filesDir;
    (void)cacheDir;
    error = "built without a JDK";
    return false;
#endif
}

// Width and height are passed for "()V" methods too: JNI reads only as many arguments as the
// signature names, so the extra zeros are ignored.
void HostJava::callRenderer(const char* method, const char* signature, int width, int height) {
    JNIEnv* env = engine::JniBridge::getEnv();
    jclass renderer = env ? engine::JniBridge::findClass(env, "com/quenbrix/bingo/lib/BingoRenderer") : nullptr;
    if (!renderer) return;
    jmethodID id = env->GetStaticMethodID(renderer, method, signature);
    if (id) env->CallStaticVoidMethod(renderer, id, width, height);
    // Checked even when no id was found, because a failed method lookup leaves a NoSuchMethodError
    // pending in the VM.
    engine::JniBridge::checkException(env);
    env->DeleteLocalRef(renderer);
}

void HostJava::surfaceCreated(int width, int height) {
    if (running_)
        callRenderer("surfaceCreated", "(II)V", width, height);
    else
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(nullptr, nullptr, width, height);
}

void HostJava::pause() {
    if (running_)
        callRenderer("pause", "()V");
    else
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnPause(nullptr, nullptr);
}

void HostJava::resume() {
    if (running_)
        callRenderer("resume", "()V");
    else
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(nullptr, nullptr);
}

void HostJava::stop() {
    if (running_)
        callRenderer("stop", "()V");
    else
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStop(nullptr, nullptr);
}

void HostJava::start() {
    if (running_)
        callRenderer("start", "()V");
    else
        Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStart(nullptr, nullptr);
}

void HostJava::drain() {
    if (!running_) return;
    JNIEnv* env = engine::JniBridge::getEnv();
    jclass c = engine::JniBridge::findClass(env, "com/quenbrix/standin/MainThread");
    if (!c) return;
    if (jmethodID id = env->GetStaticMethodID(c, "drain", "()I")) env->CallStaticIntMethod(c, id);
    engine::JniBridge::checkException(env);
    env->DeleteLocalRef(c);
}

std::vector<std::string> HostJava::takeCalls() {
    std::vector<std::string> out;
    if (!running_) return out;
    JNIEnv* env = engine::JniBridge::getEnv();
    jclass c = engine::JniBridge::findClass(env, "com/quenbrix/standin/CallLog");
    if (!c) return out;
    // The callback ids the bridges hand over are new in every run: the transcript shows them as the
    // n-th callback, so one seed prints one transcript with the Java side too.
    if (jmethodID id = env->GetStaticMethodID(c, "takeLabelled", "()[Ljava/lang/String;")) {
        auto lines = static_cast<jobjectArray>(env->CallStaticObjectMethod(c, id));
        // After an exception the returned array means nothing, so the result stays empty.
        if (!engine::JniBridge::checkException(env)) out = engine::JniBridge::toStringVector(env, lines);
        if (lines) env->DeleteLocalRef(lines);
    }
    env->DeleteLocalRef(c);
    return out;
}

}  // namespace host
