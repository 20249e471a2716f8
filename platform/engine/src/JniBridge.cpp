/*
 * Connects native code to a Java VM. setJavaVM comes first: it stores the VM, caches the helper
 * class's loader and gives the file utilities callbacks that ask Java for paths. Later calls get
 * an env for their own thread from getEnv, find classes through the cached loader and convert text
 * by way of UTF-16. Java exceptions are cleared before further work, with a log line in
 * checkException or silently where a miss is expected.
 */
#include "engine/JniBridge.h"

#include <pthread.h>

#include <atomic>
#include <cstdarg>
#include <mutex>

#include "engine/FileUtils.h"
#include "engine/standin/Log.h"
#include "foundation/Utf8.h"

namespace engine {

namespace {

std::atomic<JavaVM*> gVm{nullptr};

// The class loader of the helper class (a global reference) and its loadClass method.
struct LoaderCache {
    // Guards both fields as a pair, so a reader never combines the loader of one VM with the
    // loadClass of another.
    std::mutex mutex;
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
};

LoaderCache& loaderCache() {
    static LoaderCache* cache = new LoaderCache();  // never destroyed: threads use it at exit
    return *cache;
}

// Threads attached by getEnv carry the VM under this key; its destructor detaches them when they
// exit.
pthread_key_t gAttachedKey;
pthread_once_t gAttachedKeyOnce = PTHREAD_ONCE_INIT;

// Runs on the exiting thread itself, as DetachCurrentThread acts on its caller. Android's runtime
// aborts when a native thread exits while still attached.
void detachThread(void* vm) {
    if (vm) static_cast<JavaVM*>(vm)->DetachCurrentThread();
}

void makeAttachedKey() { pthread_key_create(&gAttachedKey, detachThread); }

// The UTF-16 units of a Java string.
std::u16string readUnits(JNIEnv* env, jstring text) {
    jsize length = env->GetStringLength(text);
    std::u16string units(static_cast<size_t>(length > 0 ? length : 0), u'\0');
    // GetStringRegion copies the units into our buffer, so there is nothing to release afterwards.
    // An empty string skips the call and the indexing.
    if (length > 0) env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(&units[0]));
    return units;
}

// Whatever Java exception is pending is cleared; nothing is logged (an expected miss).
bool clearQuietly(JNIEnv* env) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionClear();
    return true;
}

// The helper class's loader as a new global reference, with its loadClass method; nulls when
// the class is missing or comes from the boot loader.
void lookUpLoader(JNIEnv* env, jobject& loader, jmethodID& loadClass) {
    loader = nullptr;
    loadClass = nullptr;
    // FindClass depends on the calling thread: on a natively attached one it sees system classes
    // only. So setJavaVM should run where application classes are visible, for example inside
    // JNI_OnLoad; the cached loader then serves the other threads.
    jclass helper = env->FindClass(JniBridge::kHelperClass);
    if (!helper) {
        clearQuietly(env);
        log(LogLevel::Info, "JNI: %s not found; classes resolve through the system loader", JniBridge::kHelperClass);
        return;
    }
    // The helper class is itself a java.lang.Class object, so the class of that object is where
    // getClassLoader is found.
    jclass classClass = env->GetObjectClass(helper);
    jmethodID getClassLoader = env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;");
    jobject local = getClassLoader ? env->CallObjectMethod(helper, getClassLoader) : nullptr;
    if (JniBridge::checkException(env)) local = nullptr;
    if (local) {
        jclass loaderClass = env->GetObjectClass(local);
        loadClass = env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
        if (clearQuietly(env)) loadClass = nullptr;
        // A local reference ends with the current native call and is valid on one thread only,
        // hence the global one. The method ID is not a reference and needs no such step.
        if (loadClass) loader = env->NewGlobalRef(local);
        env->DeleteLocalRef(loaderClass);
        env->DeleteLocalRef(local);
    }
    env->DeleteLocalRef(classClass);
    env->DeleteLocalRef(helper);
}

std::string helperString(const char* methodName) {
    std::string value;
    JniBridge::callStaticStringMethod(JniBridge::kHelperClass, methodName, value);
    return value;
}

// On success the method takes over the local class reference. On failure it returns false and
// leaves the passed method as it was.
bool findMethodIn(JavaMethod& method, const char* className, const char* methodName, const char* signature,
                  bool isStatic) {
    if (!className || !methodName || !signature) return false;
    JNIEnv* env = JniBridge::getEnv();
    if (!env) return false;
    // JNI lookups may not run with an exception pending, so one left by earlier code is logged and
    // cleared first.
    JniBridge::checkException(env);
    jclass cls = JniBridge::findClass(env, className);
    if (!cls) {
        log(LogLevel::Warning, "JNI: class %s not found", className);
        return false;
    }
    jmethodID id =
        isStatic ? env->GetStaticMethodID(cls, methodName, signature) : env->GetMethodID(cls, methodName, signature);
    if (clearQuietly(env) || !id) {
        env->DeleteLocalRef(cls);
        log(LogLevel::Warning, "JNI: method %s.%s%s not found", className, methodName, signature);
        return false;
    }
    // Releases the class reference from an earlier lookup before the new one replaces it.
    method.reset();
    method.env = env;
    method.classID = cls;
    method.methodID = id;
    return true;
}

}  // namespace

JavaMethod& JavaMethod::operator=(JavaMethod&& other) noexcept {
    // Without this test, self-assignment would delete the very reference about to be copied.
    // Emptying the source below keeps the reference from being deleted twice.
    if (this != &other) {
        reset();
        env = other.env;
        classID = other.classID;
        methodID = other.methodID;
        other.env = nullptr;
        other.classID = nullptr;
        other.methodID = nullptr;
    }
    return *this;
}

void JavaMethod::reset() {
    // The class reference is local to the thread that env belongs to, so a JavaMethod must be
    // filled, used and reset on that same thread.
    if (env && classID) env->DeleteLocalRef(classID);
    env = nullptr;
    classID = nullptr;
    methodID = nullptr;
}

void JniBridge::setJavaVM(JavaVM* vm) {
    jobject oldLoader = nullptr;
    {
        std::lock_guard<std::mutex> lock(loaderCache().mutex);
        oldLoader = loaderCache().loader;
        loaderCache().loader = nullptr;
        loaderCache().loadClass = nullptr;
    }
    // Must come before the new VM is stored: getEnv reads the stored VM, and the old global
    // reference belongs to the old one.
    if (oldLoader) {
        if (JNIEnv* env = getEnv()) env->DeleteGlobalRef(oldLoader);
    }
    gVm.store(vm);
    if (!vm) {
        // Without a VM the callbacks could not reach Java, so they are replaced by empty ones.
        EngineFileUtils::getInstance()->setPlatformFolders({});
        return;
    }
    JNIEnv* env = getEnv();
    if (!env) {
        log(LogLevel::Error, "JNI: cannot get an env from the Java VM");
        return;
    }
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    lookUpLoader(env, loader, loadClass);
    {
        // The lookup has already finished, so the lock covers just the two assignments and is not
        // held during calls into Java.
        std::lock_guard<std::mutex> lock(loaderCache().mutex);
        loaderCache().loader = loader;
        loaderCache().loadClass = loadClass;
    }
    EngineFileUtils::PlatformFolders folders;
    // These run when the file utilities invoke them, and ask Java afresh each time. A failed call
    // yields an empty string.
    folders.filesDirectory = [] { return helperString("getFilesDirectoryPath"); };
    folders.cacheDirectory = [] { return helperString("getCacheDirectoryPath"); };
    folders.packageName = [] { return helperString("getAppPackageName"); };
    EngineFileUtils::getInstance()->setPlatformFolders(std::move(folders));
}

JavaVM* JniBridge::getJavaVM() { return gVm.load(); }

JNIEnv* JniBridge::getEnv() {
    JavaVM* vm = gVm.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint rc = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    // A thread that is already attached returns here without touching the key, so threads attached
    // by others are not detached by this code.
    if (rc == JNI_OK) return env;
    if (rc != JNI_EDETACHED) {
        log(LogLevel::Error, "JNI: GetEnv failed (%d)", static_cast<int>(rc));
        return nullptr;
    }
    if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) {
        log(LogLevel::Error, "JNI: cannot attach the thread to the Java VM");
        return nullptr;
    }
    pthread_once(&gAttachedKeyOnce, makeAttachedKey);
    // A non-null value is what makes pthread run detachThread at thread exit.
    pthread_setspecific(gAttachedKey, vm);
    return env;
}

// Returns a local reference that the caller must delete, or null with no exception left pending.
jclass JniBridge::findClass(JNIEnv* env, const char* className) {
    if (!env || !className || !*className) return nullptr;
    checkException(env);
    jobject loader = nullptr;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(loaderCache().mutex);
        if (loaderCache().loader) {
            // The local reference is taken under the lock, so the loader stays usable even if
            // setJavaVM deletes the global one on another thread meanwhile.
            loader = env->NewLocalRef(loaderCache().loader);
            loadClass = loaderCache().loadClass;
        }
    }
    if (!loader) {
        jclass cls = env->FindClass(className);
        if (clearQuietly(env)) return nullptr;
        return cls;
    }
    // FindClass takes slashes but loadClass takes dots: "java/lang/String" becomes
    // "java.lang.String".
    std::string dotted(className);
    for (char& c : dotted)
        if (c == '/') c = '.';
    jstring name = env->NewStringUTF(dotted.c_str());
    jobject cls = name ? env->CallObjectMethod(loader, loadClass, name) : nullptr;
    if (clearQuietly(env)) cls = nullptr;  // ClassNotFoundException
    if (name) env->DeleteLocalRef(name);
    env->DeleteLocalRef(loader);
    return static_cast<jclass>(cls);
}

bool JniBridge::findStaticMethod(JavaMethod& method, const char* className, const char* methodName,
                                 const char* signature) {
    return findMethodIn(method, className, methodName, signature, true);
}

bool JniBridge::findMethod(JavaMethod& method, const char* className, const char* methodName, const char* signature) {
    return findMethodIn(method, className, methodName, signature, false);
}

jobject JniBridge::newObject(JNIEnv* env, const char* className, const char* signature, ...) {
    if (!env || !signature) return nullptr;
    jclass cls = findClass(env, className);
    if (!cls) return nullptr;
    jmethodID constructor = env->GetMethodID(cls, "<init>", signature);
    jobject object = nullptr;
    if (clearQuietly(env) || !constructor) {
        log(LogLevel::Warning, "JNI: constructor %s%s not found", className, signature);
    } else {
        // The variadic arguments must match the signature string in number and type; neither the
        // compiler nor this code checks that.
        va_list args;
        va_start(args, signature);
        object = env->NewObjectV(cls, constructor, args);
        va_end(args);
        if (checkException(env)) object = nullptr;
    }
    env->DeleteLocalRef(cls);
    return object;
}

bool JniBridge::callStaticStringMethod(const char* className, const char* methodName, std::string& out) {
    out.clear();
    JavaMethod method;
    if (!findStaticMethod(method, className, methodName, "()Ljava/lang/String;")) return false;
    JNIEnv* env = method.env;
    auto text = static_cast<jstring>(env->CallStaticObjectMethod(method.classID, method.methodID));
    // False means the method was missing or threw. A Java null still counts as success and leaves
    // out empty.
    if (checkException(env)) return false;
    out = toUtf8(env, text);
    if (text) env->DeleteLocalRef(text);
    return true;
}

std::string JniBridge::toUtf8(jstring text) { return toUtf8(getEnv(), text); }

std::string JniBridge::toUtf8(JNIEnv* env, jstring text) {
    if (!env || !text) return std::string();
    // GetStringUTFChars would give modified UTF-8, which writes characters above U+FFFF as two
    // three-byte surrogates. Going through UTF-16 turns the units D83D DE00 into the standard four
    // bytes F0 9F 98 80.
    std::u16string units = readUnits(env, text);
    if (checkException(env)) return std::string();
    return foundation::utf16ToUtf8(units);
}

jstring JniBridge::newStringUTF(JNIEnv* env, const char* text) {
    if (!env || !text) return nullptr;
    // NewStringUTF in JNI expects modified UTF-8, so standard UTF-8 is converted to UTF-16 and
    // passed to NewString.
    std::u16string units = foundation::utf8ToUtf16(text);
    jstring result = env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    if (checkException(env)) return nullptr;
    return result;
}

jstring JniBridge::newStringUTF(JNIEnv* env, const std::string& text) { return newStringUTF(env, text.c_str()); }

std::vector<std::string> JniBridge::toStringVector(JNIEnv* env, jobjectArray array) {
    std::vector<std::string> items;
    if (!env || !array) return items;
    jsize count = env->GetArrayLength(array);
    items.reserve(static_cast<size_t>(count));
    for (jsize i = 0; i < count; ++i) {
        auto item = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        // A failing element ends the loop, and the items read so far are returned.
        if (checkException(env)) break;
        // A null element becomes an empty string, which keeps the indices in step with the Java
        // array.
        items.push_back(toUtf8(env, item));
        // Released in each round, since a long array could otherwise fill the local reference
        // table.
        if (item) env->DeleteLocalRef(item);
    }
    return items;
}

jobjectArray JniBridge::newStringArray(JNIEnv* env, const std::vector<std::string>& items) {
    if (!env) return nullptr;
    // String is a system class that FindClass resolves on any thread, so the cached loader is not
    // needed.
    jclass stringClass = env->FindClass("java/lang/String");
    if (clearQuietly(env) || !stringClass) return nullptr;
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(items.size()), stringClass, nullptr);
    env->DeleteLocalRef(stringClass);
    if (checkException(env) || !array) return nullptr;
    for (size_t i = 0; i < items.size(); ++i) {
        jstring item = newStringUTF(env, items[i]);
        // One failed item discards the array, so the caller gets a complete array or null.
        if (!item) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
        env->SetObjectArrayElement(array, static_cast<jsize>(i), item);
        env->DeleteLocalRef(item);
        if (checkException(env)) {
            env->DeleteLocalRef(array);
            return nullptr;
        }
    }
    return array;
}

// Returns true when an exception was pending; the result of the call before it must then not be
// used.
bool JniBridge::checkException(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    jthrowable exception = env->ExceptionOccurred();
    // Cleared before the description is fetched, because the calls below are not allowed while an
    // exception is pending.
    env->ExceptionClear();
    std::string text = "(unknown)";
    if (exception) {
        jclass cls = env->GetObjectClass(exception);
        jmethodID toString = env->GetMethodID(cls, "toString", "()Ljava/lang/String;");
        auto description = toString ? static_cast<jstring>(env->CallObjectMethod(exception, toString)) : nullptr;
        // Covers both a failed lookup and a toString that throws; the log then shows "(unknown)".
        if (env->ExceptionCheck()) {
            env->ExceptionClear();
        } else if (description) {
            // Uses readUnits directly, as toUtf8 would call back into checkException.
            text = foundation::utf16ToUtf8(readUnits(env, description));
        }
        if (description) env->DeleteLocalRef(description);
        env->DeleteLocalRef(cls);
        env->DeleteLocalRef(exception);
    }
    log(LogLevel::Warning, "JNI: Java exception: %s", text.c_str());
    return true;
}

}  // namespace engine
