// The JNI bridge against the embedded Java VM running the app's Java side stand-in. The VM runs
// with -Xcheck:jni, and everything it prints is captured: a leaked local reference or a JNI call
// made with an exception pending shows up as a warning, and the tests require there is none.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/JniBridge.h"
#include "engine/standin/Log.h"
#include "jvmhost/JvmHost.h"
#include "testsupport/TempDir.h"

namespace {

using engine::JavaMethod;
using engine::JniBridge;

// Names go to the bridge in JNI's slash form, not Java's dotted one.
constexpr const char* kProbe = "com/quenbrix/standin/BridgeProbe";

// Guards gOutput: the VM may print from its own threads while a test is reading.
std::mutex gOutputMutex;
// Only ever appended to. A warning printed in one test therefore stays visible to the TearDown
// check of each later test in the process, so look for its cause in the first test that fails.
std::string gOutput;

// The JVM's vfprintf hook: the format comes from the JVM itself.
__attribute__((format(printf, 2, 0))) jint JNICALL captureOutput(FILE*, const char* format, va_list args) {
    // A message over 2047 characters is cut here and its tail never reaches gOutput. The return
    // value n is still the full length, as the JVM would get from a real vfprintf.
    char buffer[2048];
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    std::lock_guard<std::mutex> lock(gOutputMutex);
    gOutput += buffer;
    return n;
}

// Hands back a copy made under the lock, so the caller can search or print it while the VM keeps
// writing.
std::string vmOutput() {
    std::lock_guard<std::mutex> lock(gOutputMutex);
    return gOutput;
}

// One call from Java into nativeAnswer. The thread id is kept to prove that the call came back on
// the thread that made the request.
struct Answer {
    jlong callback = 0;
    std::string text;
    std::thread::id thread;
};
// Nothing empties this list: the test that expects exactly one entry counts on being the only one
// to reach nativeAnswer. It has no lock because that call arrives on the test's own thread.
std::vector<Answer> gAnswers;

// Bound to a static native method, hence the jclass argument. The text reference belongs to the
// calling Java frame, which frees it on return, so it is converted at once and not deleted.
void JNICALL nativeAnswer(JNIEnv*, jclass, jlong callback, jstring text) {
    gAnswers.push_back({callback, JniBridge::toUtf8(text), std::this_thread::get_id()});
}

// One Java VM per process (JNI allows no more), made by the first test that runs; its folders
// live in a temporary folder removed when the process's tests are done.
class JniBridgeJvmTest : public ::testing::Test {
protected:
    // One folder for the whole suite, not one for each test: the VM takes its properties when it
    // is created, so the paths it reports must stay valid for the tests that come later.
    static void SetUpTestSuite() { dir = new testsupport::TempDir("jvm"); }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }

    // Each test asks for the VM again and fills in the same options, so the tests can run in any
    // order or alone. Whichever runs first creates it, and the others must get a usable VM back
    // from the same call.
    void SetUp() override {
        jvmhost::JvmOptions options;
        options.properties = {{"bingo.filesDir", dir->path() + "/files"},
                              {"bingo.cacheDir", dir->path() + "/cache"},
                              {"bingo.package", "com.quenbrix.bingo"}};
        options.extraOptions = {"-Xcheck:jni"};
        // Has to be set at creation, like -Xcheck:jni: without the hook the warnings would go to
        // the console and the check in TearDown would find nothing to object to.
        options.vfprintfHook = captureOutput;
        std::string error;
        vm = jvmhost::createJavaVM(options, &error);
        ASSERT_NE(vm, nullptr) << error;
        // Must come before getEnv, which returns null as long as the bridge has no VM.
        JniBridge::setJavaVM(vm);
        env = JniBridge::getEnv();
        ASSERT_NE(env, nullptr);
    }

    void TearDown() override {
        // The reports of -Xcheck:jni carry the word WARNING. This is the only place that looks for
        // them, so a test may pass all its own expectations and still fail here.
        EXPECT_EQ(vmOutput().find("WARNING"), std::string::npos) << vmOutput();
        // Takes the VM away from the bridge without destroying it, since a process cannot create a
        // second one. The next SetUp hands it over again.
        JniBridge::setJavaVM(nullptr);
    }

    // Calls BridgeProbe.echo(text) and reads the answer back.
    std::string echo(const std::string& text) {
        // The lookup fills in method.env for the calling thread. A JNIEnv is valid only on its own
        // thread, so using this one and not the fixture's env is what lets worker threads call
        // echo too. Failures come back as marker texts, which show up in the comparison of the
        // calling test.
        JavaMethod method;
        if (!JniBridge::findStaticMethod(method, kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;"))
            return "<unreachable>";
        jstring argument = JniBridge::newStringUTF(method.env, text);
        auto answer =
            static_cast<jstring>(method.env->CallStaticObjectMethod(method.classID, method.methodID, argument));
        // Has to precede the conversion: with an exception pending, most JNI calls are not allowed
        // and would be reported as a warning.
        if (JniBridge::checkException(method.env)) return "<exception>";
        std::string result = JniBridge::toUtf8(method.env, answer);
        method.env->DeleteLocalRef(answer);
        method.env->DeleteLocalRef(argument);
        return result;
    }

    static testsupport::TempDir* dir;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
};

testsupport::TempDir* JniBridgeJvmTest::dir = nullptr;

// Goes the whole way round: C++ calls ask, Java calls the registered nativeAnswer, and only then
// does ask return its number. That is why gAnswers can be examined right after the call.
TEST_F(JniBridgeJvmTest, StaticCallThroughTheBridgeGetsANativeCallback) {
    std::string error;
    // Registration has to come before ask, as Java cannot link the native method without it. The
    // signature lists only the jlong and the string; JNI passes the env and the class on its own.
    // The const_casts are there because JNINativeMethod holds plain char pointers.
    ASSERT_TRUE(
        jvmhost::registerNatives(env, kProbe,
                                 {{const_cast<char*>("nativeAnswer"), const_cast<char*>("(JLjava/lang/String;)V"),
                                   reinterpret_cast<void*>(&nativeAnswer)}},
                                 &error))
        << error;

    JavaMethod ask;
    ASSERT_TRUE(JniBridge::findStaticMethod(ask, kProbe, "ask", "(JLjava/lang/String;)I"));
    // Cut to 32 bits anywhere on the way, this value would arrive as 2.
    const jlong callback = 0x100000002LL;  // above 2^32: comes back unchanged
    jstring text = JniBridge::newStringUTF(ask.env, "h\xc3\xa9");
    jint length = ask.env->CallStaticIntMethod(ask.classID, ask.methodID, callback, text);
    ASSERT_FALSE(JniBridge::checkException(ask.env));
    ask.env->DeleteLocalRef(text);

    // Two characters, although the text is three bytes long in UTF-8: é takes two of them.
    EXPECT_EQ(length, 2);
    // An assertion, since the lines below index the first entry.
    ASSERT_EQ(gAnswers.size(), 1u);
    EXPECT_EQ(gAnswers[0].callback, callback);
    EXPECT_EQ(gAnswers[0].text, "h\xc3\xa9h\xc3\xa9");
    EXPECT_EQ(gAnswers[0].thread, std::this_thread::get_id());

    // JNI throws NoSuchMethodError for a native name the class does not declare. The helper has to
    // turn that into false and clear it, or the next JNI call would run with an exception pending.
    EXPECT_FALSE(jvmhost::registerNatives(
        env, kProbe,
        {{const_cast<char*>("noSuchNative"), const_cast<char*>("()V"), reinterpret_cast<void*>(&nativeAnswer)}},
        &error));
    EXPECT_FALSE(env->ExceptionCheck());
}

// The expected paths are the properties given to the VM in SetUp, each with a slash added, while
// the old path is built around the package name. An override wins over the Java side until it is
// cleared.
TEST_F(JniBridgeJvmTest, FoldersComeFromTheJavaSide) {
    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    // The file utilities are one shared instance, so an override set elsewhere in the process
    // could still be in force. The call at the end leaves none for the next test.
    files->clearOverrides();
    EXPECT_EQ(files->getWriteablePath(), dir->path() + "/files/");
    EXPECT_EQ(files->getCachePath(), dir->path() + "/cache/");
    EXPECT_EQ(files->getOldWriteablePath(), "/data/data/com.quenbrix.bingo/");
    files->setWriteablePathOverride("/override/");
    EXPECT_EQ(files->getWriteablePath(), "/override/");
    files->clearOverrides();
}

TEST_F(JniBridgeJvmTest, WorkerThreadIsAttachedFindsClassesAndIsDetachedAtExit) {
    jobject javaThread = nullptr;
    // Plain variables are enough: the worker writes them, and the test reads them only after join,
    // which orders the two.
    bool detachedBefore = false, attachedDuring = false;
    std::string echoed;
    std::thread worker([&] {
        JNIEnv* probe = nullptr;
        // GetEnv only asks and never attaches, so it shows the thread's state before and after the
        // bridge's getEnv, the call expected to attach it.
        detachedBefore = vm->GetEnv(reinterpret_cast<void**>(&probe), JNI_VERSION_1_6) == JNI_EDETACHED;
        JNIEnv* workerEnv = JniBridge::getEnv();
        // Leaves javaThread null and attachedDuring false, so the checks after the join report the
        // failure.
        if (!workerEnv) return;
        attachedDuring = vm->GetEnv(reinterpret_cast<void**>(&probe), JNI_VERSION_1_6) == JNI_OK;
        echoed = echo("from a worker");
        // The same env comes back on the next call; nothing attaches twice.
        EXPECT_EQ(JniBridge::getEnv(), workerEnv);

        JavaMethod current;
        if (JniBridge::findStaticMethod(current, "java/lang/Thread", "currentThread", "()Ljava/lang/Thread;")) {
            jobject self = current.env->CallStaticObjectMethod(current.classID, current.methodID);
            if (!JniBridge::checkException(current.env) && self) {
                // The main thread needs this object after the worker is gone. A local reference is
                // valid only on the thread that made it and ends with the detach, so a global one
                // is taken and deleted at the end of the test.
                javaThread = current.env->NewGlobalRef(self);
                current.env->DeleteLocalRef(self);
            }
        }
    });
    // Waits for the thread's exit work as well, so the detach is over before isAlive is asked.
    worker.join();
    EXPECT_TRUE(detachedBefore);
    EXPECT_TRUE(attachedDuring);
    EXPECT_EQ(echoed, "from a worker");
    ASSERT_NE(javaThread, nullptr);

    // Detached at its exit: its Java thread has ended.
    JavaMethod isAlive;
    // Only the method ID is used from this lookup: the object comes from the worker and the env is
    // the main thread's. A thread that ended without detaching would still count as alive in Java.
    ASSERT_TRUE(JniBridge::findMethod(isAlive, "java/lang/Thread", "isAlive", "()Z"));
    jboolean alive = env->CallBooleanMethod(javaThread, isAlive.methodID);
    ASSERT_FALSE(JniBridge::checkException(env));
    EXPECT_FALSE(alive);
    env->DeleteGlobalRef(javaThread);
}

TEST_F(JniBridgeJvmTest, MissingClassesAndMethodsGiveFalseWithNothingPending) {
    // Each row breaks one thing: the class, the method name, the signature, or the static or
    // instance kind. JNI answers all of them with a thrown error, which the bridge must clear
    // before the next row's lookup.
    struct Case {
        const char* className;
        const char* method;
        const char* signature;
        bool isStatic;
    } cases[] = {
        {"com/quenbrix/standin/NoSuchClass", "echo", "()V", true},
        {kProbe, "noSuchMethod", "()V", true},
        {kProbe, "echo", "(I)Ljava/lang/String;", true},                    // wrong signature
        {kProbe, "getName", "()Ljava/lang/String;", true},                  // an instance method
        {kProbe, "echo", "(Ljava/lang/String;)Ljava/lang/String;", false},  // a static one
    };
    engine::LogCapture capture;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.className) + "." + c.method + c.signature);
        JavaMethod method;
        bool found = c.isStatic ? JniBridge::findStaticMethod(method, c.className, c.method, c.signature)
                                : JniBridge::findMethod(method, c.className, c.method, c.signature);
        EXPECT_FALSE(found);
        // Stays null even where the class itself exists, so a failed lookup leaves the caller no
        // class reference to delete.
        EXPECT_EQ(method.classID, nullptr);
        EXPECT_FALSE(env->ExceptionCheck());
    }
    EXPECT_TRUE(capture.contains("NoSuchClass not found"));
    // The probe has no constructor taking an int, so the object is null and again nothing stays
    // pending.
    EXPECT_EQ(JniBridge::newObject(env, kProbe, "(I)V", 1), nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
}

TEST_F(JniBridgeJvmTest, JavaExceptionIsClearedAndTheCallCountsAsUnreachable) {
    engine::LogCapture capture;
    // The old text shows that a failed call empties the output and does not leave it alone.
    std::string out = "stale";
    EXPECT_FALSE(JniBridge::callStaticStringMethod(kProbe, "broken", out));
    EXPECT_EQ(out, "");
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(capture.contains("java.lang.IllegalStateException: broken"));

    // The same failure without the bridge's wrapper: the test makes the JNI call itself, so it
    // must also call checkException itself, which returns true, logs the exception and clears it.
    JavaMethod fail;
    ASSERT_TRUE(JniBridge::findStaticMethod(fail, kProbe, "fail", "(Ljava/lang/String;)Ljava/lang/String;"));
    jstring why = JniBridge::newStringUTF(env, "boom");
    jobject result = env->CallStaticObjectMethod(fail.classID, fail.methodID, why);
    EXPECT_TRUE(JniBridge::checkException(env));
    EXPECT_EQ(result, nullptr);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_FALSE(JniBridge::checkException(env));  // reported once
    env->DeleteLocalRef(why);
    // One entry from broken and one from boom. The second checkException found nothing and so
    // logged nothing.
    EXPECT_EQ(capture.count(), 2u);

    // A normal call still works after two exceptions, so neither left anything behind.
    EXPECT_TRUE(JniBridge::callStaticStringMethod(JniBridge::kHelperClass, "getAppPackageName", out));
    EXPECT_EQ(out, "com.quenbrix.bingo");
}

TEST_F(JniBridgeJvmTest, TextAndTextArraysConvertExactlyBothWays) {
    // Empty text, plain ASCII, and characters of two, three and four bytes in UTF-8.
    const std::string texts[] = {"", "a & b < c", "caf\xc3\xa9", "\xe2\x82\xac 5", "\xf0\x9f\x98\x80 smile"};
    for (const std::string& text : texts) EXPECT_EQ(echo(text), text);

    // A character beyond the BMP reaches Java as one code point (a surrogate pair), not as the
    // six bytes of JNI's modified UTF-8.
    JavaMethod codePoints;
    ASSERT_TRUE(JniBridge::findStaticMethod(codePoints, kProbe, "codePoints", "(Ljava/lang/String;)I"));
    jstring smile = JniBridge::newStringUTF(env, "\xf0\x9f\x98\x80");
    // GetStringLength counts UTF-16 units, so the surrogate pair gives 2 here while Java's count
    // of code points gives 1.
    EXPECT_EQ(env->GetStringLength(smile), 2);
    EXPECT_EQ(env->CallStaticIntMethod(codePoints.classID, codePoints.methodID, smile), 1);
    ASSERT_FALSE(JniBridge::checkException(env));
    env->DeleteLocalRef(smile);

    // Only the bad byte is replaced, by the three bytes of U+FFFD; the text on both sides of it
    // survives.
    EXPECT_EQ(echo("bad \xff byte"), "bad \xef\xbf\xbd byte");  // U+FFFD
    // Null text gives a null reference, not an empty Java string. In the other direction, a null
    // reference reads as empty text.
    EXPECT_EQ(JniBridge::newStringUTF(env, static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(JniBridge::toUtf8(env, nullptr), "");

    JavaMethod join, split;
    ASSERT_TRUE(JniBridge::findStaticMethod(join, kProbe, "join", "([Ljava/lang/String;)Ljava/lang/String;"));
    ASSERT_TRUE(JniBridge::findStaticMethod(split, kProbe, "split", "(Ljava/lang/String;)[Ljava/lang/String;"));
    // The empty middle entry is the point: joined it shows as two bars in a row, a||ü, and split
    // must bring it back as an element of its own.
    jobjectArray parts = JniBridge::newStringArray(env, {"a", "", "\xc3\xbc"});
    ASSERT_NE(parts, nullptr);
    auto joined = static_cast<jstring>(env->CallStaticObjectMethod(join.classID, join.methodID, parts));
    ASSERT_FALSE(JniBridge::checkException(env));
    EXPECT_EQ(JniBridge::toUtf8(env, joined), "a||\xc3\xbc");
    auto pieces = static_cast<jobjectArray>(env->CallStaticObjectMethod(split.classID, split.methodID, joined));
    ASSERT_FALSE(JniBridge::checkException(env));
    EXPECT_EQ(JniBridge::toStringVector(env, pieces), (std::vector<std::string>{"a", "", "\xc3\xbc"}));
    env->DeleteLocalRef(pieces);
    env->DeleteLocalRef(joined);
    env->DeleteLocalRef(parts);
    EXPECT_TRUE(JniBridge::toStringVector(env, nullptr).empty());
}

// The name given to the constructor has to come back from getName, which shows that newObject
// passed its argument on and that the method ran on this very object.
TEST_F(JniBridgeJvmTest, ObjectsAreConstructedAndInstanceMethodsCalled) {
    jstring name = JniBridge::newStringUTF(env, "bingo");
    jobject probe = JniBridge::newObject(env, kProbe, "(Ljava/lang/String;)V", name);
    ASSERT_NE(probe, nullptr);
    JavaMethod getName;
    ASSERT_TRUE(JniBridge::findMethod(getName, kProbe, "getName", "()Ljava/lang/String;"));
    auto answer = static_cast<jstring>(env->CallObjectMethod(probe, getName.methodID));
    ASSERT_FALSE(JniBridge::checkException(env));
    EXPECT_EQ(JniBridge::toUtf8(env, answer), "bingo");
    env->DeleteLocalRef(answer);
    env->DeleteLocalRef(probe);
    env->DeleteLocalRef(name);
}

TEST_F(JniBridgeJvmTest, RepeatedBridgeCallsOnAWorkerThreadLeaveNoLocalReferences) {
    // An attached thread has no native frame that would free its local references: every one
    // the bridge makes must be deleted, or -Xcheck:jni reports the growing count.
    engine::LogCapture quiet;
    // Each round covers a successful call, echo, a call that throws and the cache folder lookup.
    // There are no expectations in the loop: one reference leaked per round would add up to 200,
    // and the verdict is the warning search in TearDown.
    std::thread worker([this] {
        for (int i = 0; i < 200; ++i) {
            std::string value;
            JniBridge::callStaticStringMethod(JniBridge::kHelperClass, "getFilesDirectoryPath", value);
            echo("round " + std::to_string(i));
            JniBridge::callStaticStringMethod(kProbe, "broken", value);
            engine::EngineFileUtils::getInstance()->getCachePath();
        }
    });
    worker.join();
}

}  // namespace
