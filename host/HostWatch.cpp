/*
 * Prints a running game's changes to stdout, gathered in two ways. Between attach() and detach(),
 * callbacks report connection states, realtime log lines and web replies as they happen. look()
 * instead polls the screen and compares it with the scene, pop-ups and notice remembered from the
 * call before, so an unchanged screen prints nothing.
 */
#include "HostWatch.h"

#include <cxxabi.h>
#include <jansson.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "App/SceneUtils.h"
#include "Network/NetworkLogic.h"
#include "UI/DialogBox.h"
#include "UI/HudLabel.h"
#include "UI/PopUpLayer.h"
#include "engine/Director.h"
#include "engine/HttpClient.h"
#include "engine/HttpRequest.h"
#include "engine/Scene.h"

namespace host {

namespace {

const char* stateName(_State state) {
    switch (state) {
        case kNetCheckingConnectivity:
            return "checking connectivity";
        case kNetConnecting:
            return "connecting";
        case kNetConnected:
            return "connected to the master (lobby)";
        case kNetJoining:
            return "joining a room";
        case kNetJoined:
            return "in a game room";
        case kNetLeaving:
            return "leaving the room";
        case kNetLeft:
            return "left the room";
        case kNetDisconnecting:
            return "disconnecting";
        case kNetDisconnected:
            return "disconnected";
    }
    return "unknown";
}

// One line of text: newlines shown as " / ".
std::string oneLine(std::string text) {
    // The search goes on from the replaced spot, and since " / " holds no newline the loop ends:
    // "a\nb" becomes "a / b".
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos;) text.replace(at, 1, " / ");
    return text;
}

// The pop-ups on the running scene's layers (and their first-level children).
void collectPopUps(engine::Node* node, int depth, std::vector<PopUpLayer*>& out) {
    // The scene comes in at depth 0 and nodes down to depth 3 have their children examined, so
    // pop-ups up to four levels below the scene are found. The null test also ends the walk for a
    // child that is not a Node.
    if (!node || depth > 3) return;
    for (unsigned i = 0; i < node->getChildrenCount(); ++i) {
        auto* child = dynamic_cast<engine::Node*>(node->getChildren()->objectAtIndex(i));
        if (auto* popUp = dynamic_cast<PopUpLayer*>(child)) out.push_back(popUp);
        collectPopUps(child, depth + 1, out);
    }
}

}  // namespace

// Callers pass typeid of the dereferenced object, which gives its actual class rather than the
// pointer's. The demangled name is a malloc'ed buffer, so it is copied and then freed; if
// demangling fails, the raw type name is returned.
std::string className(const void*, const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// The network logic is handed pointers to this object and its realtimeLog_, so detach() must run
// before the object is destroyed. A second call does nothing.
void HostWatch::attach() {
    if (attached_) return;
    attached_ = true;
    NetworkLogic::getInstance()->registerForStateUpdates(this);
    NetworkLogic::getInstance()->setOutputListener(&realtimeLog_);
    engine::HttpClient::getInstance()->setResponseObserver(&HostWatch::printWebReply);
}

// Call it while the singletons still stand, before they are shut down. Without an earlier attach()
// it returns before asking for any of them, which suits a set-up that stopped halfway.
void HostWatch::detach() {
    if (!attached_) return;
    attached_ = false;
    NetworkLogic::getInstance()->unRegisterForStateUpdates(this);
    NetworkLogic::getInstance()->setOutputListener(nullptr);
    engine::HttpClient::getInstance()->setResponseObserver(nullptr);
}

void HostWatch::printWebReply(const engine::HttpRequest& request, const engine::HttpResponse& response) {
    // The path alone: queries and forms carry the secret, pass codes and tokens.
    std::string url = request.getUrl();
    const size_t scheme = url.find("://");
    // The search starts past the "://", whose own slashes would otherwise be taken for the start
    // of the path. With the query cut off below, "/login?id=7" prints as "/login".
    const size_t pathAt = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
    std::string path = pathAt == std::string::npos ? "/" : url.substr(pathAt);
    const size_t query = path.find('?');
    if (query != std::string::npos) path.erase(query);
    std::string status;
    const std::vector<char>& body = *const_cast<engine::HttpResponse&>(response).getResponseData();
    // A body that starts like a JSON object adds its "status" if that is an integer, and nothing
    // if it does not parse. Other bodies add their size, such as ", 120 bytes", and an empty one
    // adds nothing.
    if (!body.empty() && body.front() == '{') {
        json_error_t error;
        if (json_t* root = json_loadb(body.data(), body.size(), 0, &error)) {
            // The value is borrowed from root, so it is read before root is released and is not
            // released itself.
            json_t* value = json_object_get(root, "status");
            if (json_is_integer(value)) status = ", status " + std::to_string(json_integer_value(value));
            json_decref(root);
        }
    } else if (!body.empty()) {
        status = ", " + std::to_string(body.size()) + " bytes";
    }
    std::printf("web: %s %s -> HTTP %d%s\n",
                request.getRequestType() == engine::HttpRequest::Type::Get ? "GET" : "POST", path.c_str(),
                response.getResponseCode(), status.c_str());
}

void HostRealtimeLog::debugReturn(const ExitGames::Common::JString& text) {
    std::printf("realtime log: %s\n", text.toUtf8().c_str());
}

void HostWatch::stateUpdate(_State newState) {
    const int error = NetworkLogic::getInstance()->getLastError();
    // The last error is shown only with the two disconnect states and when it is not 0; other
    // states leave it out.
    if ((newState == kNetDisconnected || newState == kNetDisconnecting) && error != 0)
        std::printf("realtime: %s (error %d)\n", stateName(newState), error);
    else
        std::printf("realtime: %s\n", stateName(newState));
}

void HostWatch::look() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
    std::string scene = !running ? "(none)" : layer ? className(layer, typeid(*layer)) : "(an empty scene)";
    // Scenes are compared by the class name of their layer, so going from one scene to another
    // with the same layer class prints nothing.
    if (scene != scene_) {
        std::printf("scene: %s\n", scene.c_str());
        scene_ = scene;
    }

    std::vector<PopUpLayer*> found;
    collectPopUps(running, 0, found);
    // Pop-ups are remembered by address alone. One that has gone may already be deleted, so its
    // pointer is compared but never followed, and its closing line carries no name.
    std::set<const void*> now;
    for (PopUpLayer* popUp : found) {
        now.insert(popUp);
        if (popUps_.count(popUp)) continue;
        if (auto* dialog = dynamic_cast<DialogBox*>(popUp)) {
            std::string buttons = "[" + dialog->getButtonTitle() + "]";
            // An empty second title means a dialog with one button: "[OK]" rather than "[Yes]
            // [No]".
            if (!dialog->getButton2Title().empty()) buttons += " [" + dialog->getButton2Title() + "]";
            std::printf("pop-up: %s \"%s\" %s\n", className(dialog, typeid(*dialog)).c_str(),
                        oneLine(dialog->getMessage()).c_str(), buttons.c_str());
        } else {
            std::printf("pop-up: %s\n", className(popUp, typeid(*popUp)).c_str());
        }
    }
    for (const void* gone : popUps_)
        if (!now.count(gone)) std::printf("pop-up closed\n");
    // Replaced only after both comparisons, which need the set from the previous look.
    popUps_ = now;

    // A hidden label counts as empty text. Going from one notice straight to another prints just
    // the new one, and the hidden line uses the old text, so notice_ is updated last.
    const std::string notice = HudLabel::isGlobalLabelShowing() ? HudLabel::getGlobalLabelString() : "";
    if (notice != notice_) {
        if (notice.empty())
            std::printf("notice hidden: %s\n", notice_.c_str());
        else
            std::printf("notice: %s\n", notice.c_str());
        notice_ = notice;
    }
}

}  // namespace host
