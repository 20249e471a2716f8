/*
 * Starts a Java VM in the current process and connects Java native methods to C functions.
 * createJavaVM turns the options into the argument list of the JNI invocation interface, or
 * returns the VM that already exists. bindLibraryNatives works from the table in standInNatives:
 * it derives each method's exported name, looks that up in the library, and hands the functions
 * found to registerNatives class by class. Errors are reported by return value, with a text for
 * callers that pass a string.
 */
#include "jvmhost/JvmHost.h"

#include <dlfcn.h>

#include <map>

#include "engine/JniBridge.h"
#include "foundation/Hex.h"

#ifndef BINGO_JAVA_JAR
// Without a definition from the build the default class path is empty.
#define BINGO_JAVA_JAR ""
#endif

namespace jvmhost {

namespace {

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string defaultClassPath() { return BINGO_JAVA_JAR; }

// One slot is enough, as a process holds at most one VM.
JavaVM* existingJavaVM() {
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

JavaVM* createJavaVM(const JvmOptions& options, std::string* error) {
    if (JavaVM* vm = existingJavaVM()) return vm;

    // Owns the option texts that vmOptions points into. It must be complete before the pointers
    // are taken and must outlive JNI_CreateJavaVM: a later push_back could move the strings and
    // leave the pointers dangling.
    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" + (options.classPath.empty() ? defaultClassPath() : options.classPath));
    for (const auto& property : options.properties) texts.push_back("-D" + property.first + "=" + property.second);
    // The host keeps its own signal handling (Ctrl-C, termination), the VM stays small, and no
    // performance-data files are left in the temporary folder.
    texts.push_back("-Xrs");
    texts.push_back("-Xmx128m");
    texts.push_back("-XX:+UseSerialGC");
    texts.push_back("-XX:-UsePerfData");
    // Added after the host's own options, so that a caller's -Xmx, for instance, takes precedence
    // over the one above.
    for (const std::string& option : options.extraOptions) texts.push_back(option);

    std::vector<JavaVMOption> vmOptions(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        vmOptions[i].optionString = const_cast<char*>(texts[i].c_str());
        vmOptions[i].extraInfo = nullptr;
    }
    // JavaVMOption takes a non-const char*, so the name is a writable array rather than a literal.
    // For this option the VM reads the function pointer from extraInfo.
    static char hookOption[] = "vfprintf";
    if (options.vfprintfHook) {
        JavaVMOption hook;
        hook.optionString = hookOption;
        hook.extraInfo = reinterpret_cast<void*>(options.vfprintfHook);
        vmOptions.push_back(hook);
    }
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(vmOptions.size());
    args.options = vmOptions.data();
    // Makes the VM refuse to start on an option it does not know, so a misspelt one shows up as an
    // error instead of being dropped.
    args.ignoreUnrecognized = JNI_FALSE;

    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint rc = JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args);
    if (rc != JNI_OK || !vm) {
        setError(error, "JNI_CreateJavaVM failed (" + std::to_string(rc) + ")");
        return nullptr;
    }
    return vm;
}

// Looks the class up, binds the methods in one call and releases the class reference on success
// and failure alike.
bool registerNatives(JNIEnv* env, const char* className, const std::vector<JNINativeMethod>& methods,
                     std::string* error) {
    if (!env || !className) {
        setError(error, "no env or class name");
        return false;
    }
    // Found the way every bridge finds classes; a pending exception is logged and cleared.
    jclass cls = engine::JniBridge::findClass(env, className);
    if (!cls) {
        setError(error, std::string("class ") + className + " not found");
        return false;
    }
    jint rc = env->RegisterNatives(cls, methods.data(), static_cast<jint>(methods.size()));
    bool ok = rc == JNI_OK;
    if (!ok) {
        // RegisterNatives leaves a NoSuchMethodError pending when a method does not exist in the
        // class; it has to be dealt with before further JNI calls are made.
        engine::JniBridge::checkException(env);
        setError(error, std::string("RegisterNatives for ") + className + " failed (" + std::to_string(rc) + ")");
    }
    // Native code that was not called from Java has no returning frame to free local references,
    // so they would pile up over repeated calls.
    env->DeleteLocalRef(cls);
    return ok;
}

// Built on the first call and shared afterwards. Name and signature must match the Java
// declaration exactly, or binding fails for the class; the class and method names also determine
// the exported symbol that is looked up. A native method added on the Java side needs a row here
// to be bound.
const std::vector<NativeMethod>& standInNatives() {
    static const std::vector<NativeMethod> natives = {
        {"com/quenbrix/bingo/lib/BingoRenderer", "nativeInit", "(II)V"},
        {"com/quenbrix/bingo/lib/BingoRenderer", "nativeOnPause", "()V"},
        {"com/quenbrix/bingo/lib/BingoRenderer", "nativeOnResume", "()V"},
        {"com/quenbrix/bingo/lib/BingoRenderer", "nativeOnStop", "()V"},
        {"com/quenbrix/bingo/lib/BingoRenderer", "nativeOnStart", "()V"},
        {"com/quenbrix/bingo/lib/PlatformHelper", "getCurrentUserID", "()J"},
        {"com/quenbrix/bingo/lib/PlatformHelper", "getCurrentUserLevel", "()I"},
        {"com/quenbrix/bingo/lib/PlatformHelper", "isProduction", "()Z"},
        {"com/quenbrix/bingo/lib/PlatformHelper", "getAdvertisingIDComplete", "(JLjava/lang/String;)V"},
        {"com/quenbrix/bingo/lib/PlatformHelper", "getAllValidAccountEmailsComplete", "(J[Ljava/lang/String;)V"},
        {"com/quenbrix/appsflyer/AppsFlyer", "nativeUpdateAppsflyerInfo", "(Ljava/lang/String;Ljava/lang/String;)V"},
        {"com/quenbrix/google/billing/GoogleStore", "queryItemsComplete", "(JILjava/lang/String;[Ljava/lang/Object;)V"},
        {"com/quenbrix/google/billing/GoogleStore", "purchaseItemComplete",
         "(ZZILjava/lang/String;Ljava/lang/String;ILjava/lang/String;Ljava/lang/String;"
         "Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"},
        {"com/quenbrix/facebook/FacebookAndroid", "onLoginComplete", "(JJZLjava/lang/String;)V"},
        {"com/quenbrix/facebook/FacebookAndroid", "onRequestGraphAPIComplete",
         "(JJLjava/lang/String;Ljava/lang/String;)V"},
        {"com/quenbrix/facebook/FacebookAndroid", "onPresentRequestDialogComplete",
         "(JJLjava/lang/String;[Ljava/lang/String;Ljava/lang/String;)V"},
        {"com/quenbrix/facebook/FacebookAndroid", "onRequestNewReadPermissionsComplete", "(JJLjava/lang/String;)V"},
        {"com/quenbrix/google/GoogleSignIn", "GoogleAccountLoginCallback", "(Ljava/lang/String;)V"},
    };
    return natives;
}

namespace {

// JNI's short-name mangling: "/" -> "_", "_" -> "_1", ";" -> "_2", "[" -> "_3", other
// characters outside [A-Za-z0-9] -> "_0xxxx".
std::string mangle(const char* name) {
    // The underscore needs its own escape because a plain one stands for the slash: "a/b" becomes
    // "a_b", while "a_b" becomes "a_1b".
    std::string out;
    for (const char* p = name; *p; ++p) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '/')
            out += '_';
        else if (c == '_')
            out += "_1";
        else if (c == ';')
            out += "_2";
        else if (c == '[')
            out += "_3";
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            out += static_cast<char>(c);
        else {
            out += "_0";
            // Takes four digits from the highest down. The shifted value is not masked, so this
            // relies on hexDigit using the low four bits: for '$' (0x24) it is passed 0, 0, 2 and
            // 0x24.
            for (int shift = 12; shift >= 0; shift -= 4) out += foundation::hexDigit(c >> shift);
        }
    }
    return out;
}

}  // namespace

// For "com/example/Name" and "get_x" this gives "Java_com_example_Name_get_1x". The signature is
// not part of the name, so overloads of one method would share a symbol.
std::string jniSymbolName(const char* className, const char* methodName) {
    return "Java_" + mangle(className) + "_" + mangle(methodName);
}

bool bindLibraryNatives(JNIEnv* env, void* library, std::vector<std::string>* missing, std::string* error) {
    // RTLD_DEFAULT is not a null pointer on every platform, so null is translated explicitly.
    void* handle = library ? library : RTLD_DEFAULT;
    // Grouped by class, so that each class is looked up and bound once with its whole list.
    std::map<std::string, std::vector<JNINativeMethod>> byClass;
    for (const NativeMethod& method : standInNatives()) {
        std::string symbol = jniSymbolName(method.className, method.name);
        void* function = dlsym(handle, symbol.c_str());
        // A missing symbol does not change the result. A class with no symbol found does not enter
        // the map and is not looked up at all.
        if (!function) {
            if (missing) missing->push_back(symbol);
            continue;
        }
        // The casts only fit the char* fields of JNINativeMethod; the texts are literals and stay
        // valid.
        byClass[method.className].push_back(
            {const_cast<char*>(method.name), const_cast<char*>(method.signature), function});
    }
    bool ok = true;
    // Goes on after a failure, so one class that cannot be bound does not keep the others from
    // working. If several fail, error holds the text of the last one.
    for (const auto& entry : byClass) {
        std::string classError;
        if (!registerNatives(env, entry.first.c_str(), entry.second, &classError)) {
            ok = false;
            setError(error, classError);
        }
    }
    return ok;
}

}  // namespace jvmhost
