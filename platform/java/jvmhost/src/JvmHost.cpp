#include "jvmhost/JvmHost.h"

#include "engine/JniBridge.h"

#ifndef BINGO_JAVA_JAR
#define BINGO_JAVA_JAR ""
#endif

namespace jvmhost {

namespace {

void setError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

}  // namespace

std::string defaultClassPath() { return BINGO_JAVA_JAR; }

JavaVM* existingJavaVM() {
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (JNI_GetCreatedJavaVMs(&vm, 1, &count) != JNI_OK || count < 1) return nullptr;
    return vm;
}

JavaVM* createJavaVM(const JvmOptions& options, std::string* error) {
    if (JavaVM* vm = existingJavaVM()) return vm;

    std::vector<std::string> texts;
    texts.push_back("-Djava.class.path=" +
                    (options.classPath.empty() ? defaultClassPath() : options.classPath));
    for (const auto& property : options.properties)
        texts.push_back("-D" + property.first + "=" + property.second);
    // The host keeps its own signal handling (Ctrl-C, termination), the VM stays small, and no
    // performance-data files are left in the temporary folder.
    texts.push_back("-Xrs");
    texts.push_back("-Xmx128m");
    texts.push_back("-XX:+UseSerialGC");
    texts.push_back("-XX:-UsePerfData");
    for (const std::string& option : options.extraOptions) texts.push_back(option);

    std::vector<JavaVMOption> vmOptions(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        vmOptions[i].optionString = const_cast<char*>(texts[i].c_str());
        vmOptions[i].extraInfo = nullptr;
    }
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

bool registerNatives(JNIEnv* env, const char* className,
                     const std::vector<JNINativeMethod>& methods, std::string* error) {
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
        engine::JniBridge::checkException(env);
        setError(error, std::string("RegisterNatives for ") + className + " failed (" +
                            std::to_string(rc) + ")");
    }
    env->DeleteLocalRef(cls);
    return ok;
}

}  // namespace jvmhost
