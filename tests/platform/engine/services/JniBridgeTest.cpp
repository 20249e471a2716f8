// The JNI bridge without a Java VM, as on a desktop without a JDK: every lookup fails cleanly, on
// the main thread and on a worker thread alike.
#include "engine/JniBridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/FileUtils.h"

namespace {

using engine::JavaMethod;
using engine::JniBridge;

void expectEveryLookupFails() {
    EXPECT_EQ(JniBridge::getJavaVM(), nullptr);
    EXPECT_EQ(JniBridge::getEnv(), nullptr);
    JavaMethod method;
    EXPECT_FALSE(
        JniBridge::findStaticMethod(method, JniBridge::kHelperClass, "getFilesDirectoryPath", "()Ljava/lang/String;"));
    EXPECT_FALSE(JniBridge::findMethod(method, "java/lang/Object", "toString", "()Ljava/lang/String;"));
    EXPECT_EQ(method.env, nullptr);
    EXPECT_EQ(method.methodID, nullptr);
    std::string text = "stale";
    EXPECT_FALSE(JniBridge::callStaticStringMethod(JniBridge::kHelperClass, "getAppPackageName", text));
    EXPECT_EQ(text, "");
    EXPECT_EQ(JniBridge::findClass(nullptr, "java/lang/String"), nullptr);
    EXPECT_EQ(JniBridge::newObject(nullptr, "java/lang/Object", "()V"), nullptr);
    EXPECT_EQ(JniBridge::toUtf8(nullptr), "");
    EXPECT_EQ(JniBridge::newStringUTF(nullptr, "text"), nullptr);
    EXPECT_TRUE(JniBridge::toStringVector(nullptr, nullptr).empty());
    EXPECT_EQ(JniBridge::newStringArray(nullptr, {"a", "b"}), nullptr);
    EXPECT_FALSE(JniBridge::checkException(nullptr));
}

TEST(JniBridgeWithoutVm, EveryLookupFailsCleanlyOnAnyThread) {
    JniBridge::setJavaVM(nullptr);
    expectEveryLookupFails();
    std::thread worker(expectEveryLookupFails);
    worker.join();

    // No Java side: the folders stay unknown.
    engine::EngineFileUtils* files = engine::EngineFileUtils::getInstance();
    files->clearOverrides();
    EXPECT_EQ(files->getWriteablePath(), "");
    EXPECT_EQ(files->getCachePath(), "");
    EXPECT_EQ(files->getOldWriteablePath(), "");
}

}  // namespace
