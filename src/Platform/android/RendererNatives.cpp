// The library's load entry and the renderer's life-cycle natives of
// com.quenbrix.bingo.lib.BingoRenderer, called by the Java side on the engine's thread. The
// first surface-created call makes the application object and runs it; until then every
// life-cycle call is ignored.
#include <jni.h>

#include <memory>

#include "Platform/android/RendererNatives.h"

#include "App/GameApplication.h"
#include "engine/Director.h"
#include "engine/GL.h"
#include "engine/GLView.h"
#include "engine/JniBridge.h"
#include "engine/NotificationCenter.h"
#include "engine/RefPtr.h"
#include "engine/Singleton.h"
#include "engine/Texture.h"

namespace {

// The application of this life of the game; a shutdown ends it (a host or a test may start the
// game again in the same process).
std::unique_ptr<GameApplication> application;

bool surfaceExists() { return application != nullptr; }

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    engine::JniBridge::setJavaVM(vm);
    return JNI_VERSION_1_4;
}

JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeInit(JNIEnv*, jclass, jint width, jint height) {
    if (!surfaceExists()) {
        engine::Director* director = engine::Director::getInstance();
        engine::RefPtr<engine::GLView> view = director->getOpenGLView();
        if (!view) view = engine::GLView::create("bingo");
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        director->setOpenGLView(view);
        application = std::make_unique<GameApplication>();
        engine::Lifecycle::atShutdown("GameApplication", [] { application.reset(); });
        application->run();
        return;
    }
    // The surface was made again (the GL context was lost): everything that lived in it is
    // rebuilt.
    engine::gl::reinitPrimitives();
    engine::gl::invalidateStateCache();
    engine::ShaderCache::getInstance()->reloadDefaultShaders();
    engine::TextureCache::getInstance()->reloadAllTextures();
    engine::NotificationCenter::getInstance()->postNotification(engine::kNotificationToForeground);
    engine::Director::getInstance()->resetGLDefaults();
}

JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnPause(JNIEnv*, jclass) {
    if (surfaceExists()) application->applicationWillResignActive();
}

JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnResume(JNIEnv*, jclass) {
    if (surfaceExists()) application->applicationDidBecomeActive();
}

JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStop(JNIEnv*, jclass) {
    if (!surfaceExists()) return;
    engine::NotificationCenter::getInstance()->postNotification(engine::kNotificationToBackground);
    application->applicationDidEnterBackground();
}

JNIEXPORT void JNICALL Java_com_quenbrix_bingo_lib_BingoRenderer_nativeOnStart(JNIEnv*, jclass) {
    if (!surfaceExists()) return;
    engine::NotificationCenter::getInstance()->postNotification(engine::kNotificationToForeground);
    application->applicationWillEnterForeground();
}

}  // extern "C"
