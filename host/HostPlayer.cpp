/*
 * Plays one round of the game by itself, from the lobby through the waiting room, the purchase,
 * the round and the result pop-ups back to the lobby, mostly by sending touches into the view. A
 * stage variable carries the run: start() begins it, and frame() then looks at the running scene
 * with the current game time and takes the next step. Replies from the realtime connection arrive
 * between those steps, store the cards and balls, and move the early stages on. Done and Failed
 * are final, and the first failure text is the one kept. detach() has to come before the object is
 * destroyed, since the destructor does not unregister the callbacks.
 */
#include "HostPlayer.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "App/SceneUtils.h"
#include "BingoGame/BetMoreJackpotPopUp.h"
#include "BingoGame/BingoCard.h"
#include "BingoGame/BingoCardCell.h"
#include "BingoGame/BingoCardScrollView.h"
#include "BingoGame/CollectionRewardsPopUp.h"
#include "BingoGame/ExtraBallsPopUp.h"
#include "BingoGame/GameResultScene.h"
#include "BingoGame/InGameScene.h"
#include "BingoGame/LevelUpPopUp.h"
#include "BingoGame/MagicBoost.h"
#include "BingoGame/PowerBoostTube.h"
#include "BingoGame/RankingsPopUp.h"
#include "BingoGame/RewardsPopUp.h"
#include "BingoGame/RoomUnlockPopUp.h"
#include "BingoGame/TrophyRewardsPopUp.h"
#include "BingoGame/WaitingRoomScene.h"
#include "Data/RoomsData.h"
#include "Data/User.h"
#include "HostWatch.h"
#include "Lobby/LobbyScene.h"
#include "Network/BingoGameRoom.h"
#include "UI/Button.h"
#include "UI/DialogBox.h"
#include "UI/LabelWithStroke.h"
#include "UI/Scale9Button.h"
#include "engine/BitmapLabel.h"
#include "engine/ControlButton.h"
#include "engine/Director.h"
#include "engine/GLView.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/RefPtr.h"
#include "engine/Scene.h"
#include "engine/Values.h"

namespace host {

using BingoGameNetwork::BingoGameRoom;

namespace {

// A player reacts to a ball a moment after it shows.
constexpr double kReactionSeconds = 0.4;
// A boost shown in the tube is spent after this long.
constexpr double kBoostDelaySeconds = 1.0;
// A pop-up is read this long before the player answers it.
constexpr double kReadSeconds = 1.5;
// A screen shows what a step does within this long of game time (the join sent as the waiting
// room enters, the purchase sent or refused after the tap, the round shown once it runs).
constexpr double kScreenSeconds = 3.0;

// Takes a window point and converts it to the frame coordinates the view expects. Every touch uses
// id 1, which ties the start, the moves and the end together as one finger. Without a view the
// touch is dropped.
void inject(engine::TouchPhase phase, const engine::Point& at) {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    if (!view) return;
    const engine::Point frame = view->windowToFrame(at);
    view->injectTouches(phase, {engine::TouchPoint{1, frame.x, frame.y}});
}

// The window point at the middle of a node; for a menu (a window-sized layer), the middle of its
// first item.
engine::Point middleOf(engine::Node* node) {
    // An empty menu falls through and yields the middle of the menu itself.
    if (auto* menu = dynamic_cast<engine::Menu*>(node))
        if (menu->getChildrenCount() > 0)
            if (auto* item = dynamic_cast<engine::Node*>(menu->getChildren()->objectAtIndex(0))) node = item;
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Point(size.width / 2, size.height / 2));
}

// Null counts as not shown, so callers can pass a getter's result directly. The parents are walked
// because a button keeps its own visible flag when a layer above it is hidden.
bool shownAndEnabled(engine::ControlButton* button) {
    if (!button || !button->isEnabled()) return false;
    for (engine::Node* n = button; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

// The boost table's name of the kind ("Bomb", "DoublePayout").
std::string boostName(int kind) {
    // getConfig fills in the count. A kind with no named row reads as its number, for example
    // "boost 7".
    int count = 0;
    const MagicBoostConfigEntry* table = MagicBoost::getConfig(count);
    for (int i = 0; table && i < count; ++i)
        if (table[i].boostID == kind && table[i].name) return table[i].name;
    return "boost " + std::to_string(kind);
}

// typeid on the dereferenced pointer gives the class of the actual pop-up rather than PopUpLayer,
// so the pointer must not be null.
std::string className(PopUpLayer* popUp) { return host::className(popUp, typeid(*popUp)); }

// The text's lines joined with " / ", empty lines left out.
std::string oneLine(const std::string& text) {
    std::string out;
    size_t from = 0;
    // The comparison includes the end so that text after the last line break is still handled;
    // from then becomes size + 1 and the loop stops. "No room \n\n left" comes out as "No room /
    // left".
    while (from <= text.size()) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos) to = text.size();
        std::string line = text.substr(from, to - from);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        if (!line.empty()) out += (out.empty() ? "" : " / ") + line;
        from = to + 1;
    }
    return out;
}

// The shared round scene can exist before it is on screen, because the waiting room holds one
// built from the purchase. The round therefore counts as running only when the director's running
// scene is found among the node and its parents.
InGameScene* runningRound() {
    InGameScene* round = InGameScene::sharedScene();
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (!round || !running) return nullptr;
    for (engine::Node* n = round; n; n = n->getParent())
        if (n == running) return round;
    return nullptr;
}

// Null while any other layer is running, which is how the stages notice that the results have come
// up or gone.
GameResultScene* runningResults() { return dynamic_cast<GameResultScene*>(SceneUtils::getCurrentRunningSceneLayer()); }

}  // namespace

// Both phases go in within one call, so callers can look at the effect on the game's objects right
// afterwards.
void tapAt(const engine::Point& at) {
    inject(engine::TouchPhase::Began, at);
    inject(engine::TouchPhase::Ended, at);
}

// The moves come in fifths of the way: a drag from 0 to 100 passes 20, 40, 60 and 80 and reaches
// 100 before the finger lifts.
void dragFromTo(const engine::Point& from, const engine::Point& to) {
    inject(engine::TouchPhase::Began, from);
    for (int i = 1; i <= 5; ++i) inject(engine::TouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / 5));
    inject(engine::TouchPhase::Ended, to);
}

HostPlayer::HostPlayer(const PlayerChoices& choices, std::FILE* out) : choices_(choices), out_(out) {}

// A null stream silences the player without changing what it does. The stream is not closed by
// this class.
void HostPlayer::say(const char* format, ...) const {
    if (!out_) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out_, format, args);
    va_end(args);
}

HostPlayer::~HostPlayer() = default;

void HostPlayer::detach() {
    // The flag makes a second call, or a call before start(), do nothing.
    if (!listening_) return;
    listening_ = false;
    BingoGameRoom::getInstance()->unregisterForCallback(this);
}

// ------------------------------------------------------------------ stages

HostPlayer::Balances HostPlayer::balances() {
    User* u = User::getCurrentUser();
    return Balances{u->getCoins(), u->getDiamonds(), u->getRuby(), u->getLevel(), u->getXP()};
}

std::string HostPlayer::balanceText(const Balances& b) {
    char text[160];
    std::snprintf(text, sizeof text, "%d coins, %d diamonds, %d rubies, level %d, %d XP", b.coins, b.diamonds, b.rubies,
                  b.level, b.xp);
    return text;
}

// Fifteen numbers share a letter. Subtracting 1 first keeps the borders right: 15 gives 14 / 15 =
// 0, a B, while 16 gives 1, an I, and 75 gives 4, an O. A number outside 1 to 75 is printed with a
// question mark instead of reading past the letters.
std::string HostPlayer::ballName(int number) {
    static const char letters[] = "BINGO";
    if (number < 1 || number > 75) return "?" + std::to_string(number);
    return std::string(1, letters[(number - 1) / 15]) + std::to_string(number);
}

std::string HostPlayer::stageName() const {
    switch (stage_) {
        case Stage::Idle:
            return "the lobby";
        case Stage::Entering:
            return "entering the room";
        case Stage::Buying:
            return "buying cards";
        case Stage::WaitingForRound:
            return "waiting for the round";
        case Stage::Round:
            return "the round";
        case Stage::Results:
            return "the results";
        case Stage::Again:
            return "the waiting room after the round";
        case Stage::Done:
            return "done";
        case Stage::Failed:
            return "stopped";
    }
    return "?";
}

// The longest game time a stage may last before frame() reports a stall. Stages without a case get
// a limit so large that it does not matter.
double HostPlayer::stageLimit() const {
    // The interval counts as at least 3 s, which also covers details that have not arrived and
    // still hold a small value.
    const double interval = std::max(3000, details_.ballIntervalMs) / 1000.0;
    switch (stage_) {
        case Stage::Entering:
        case Stage::Buying:
            return 60;
        case Stage::WaitingForRound:
            // A round that runs when the player comes in ends before the next one starts.
            return 80 * 10.0 + 60;
        case Stage::Round:
            // Before the ball list is known all 75 balls are assumed, so at 3 s a ball the limit
            // is 75 * 3 + 60 = 285 s. With 24 balls it is (24 + 6) * 3 + 60 = 150 s, the 6 leaving
            // time for balls beyond the list.
            return (balls_.empty() ? 75 : static_cast<double>(balls_.size()) + 6) * interval + 60;
        case Stage::Results:
            return 120;
        case Stage::Again:
            return 60;
        default:
            return 1e9;
    }
}

// Sets the stage together with its start time, because the stall limit and the reading delays are
// measured from stageStart_.
void HostPlayer::moveTo(Stage stage, double now) {
    stage_ = stage;
    stageStart_ = now;
}

// A later problem does not replace the first reason, and a finished road cannot turn into a failed
// one.
void HostPlayer::fail(const std::string& where) {
    if (stage_ == Stage::Failed || stage_ == Stage::Done) return;
    failure_ = where;
    stage_ = Stage::Failed;
    say("player: the road stops: %s\n", where.c_str());
}

void HostPlayer::start(double now) {
    if (stage_ != Stage::Idle) return;
    // Registered before the room is entered, so the join reply finds a listener.
    BingoGameRoom::getInstance()->registerForCallback(this);
    listening_ = true;
    // Taken before anything is bought, as the summary compares against these balances.
    before_ = balances();
    haveBefore_ = true;
    say("player: balances before: %s\n", balanceText(before_).c_str());
    // The stage is set before enterRoom(), which can fail at once; the other way round, Entering
    // would overwrite Failed.
    moveTo(Stage::Entering, now);
    enterRoom();
}

void HostPlayer::frame(double now) {
    // The realtime callbacks carry no time of their own, so they use the time of the latest frame.
    // It is stored before the early return to stay current in each stage.
    lastNow_ = now;
    if (stage_ == Stage::Idle || stage_ == Stage::Done || stage_ == Stage::Failed) return;
    // The labels are read ahead of the checks below, so the last status text is already printed
    // when one of them ends the road.
    if (stage_ == Stage::Entering || stage_ == Stage::Buying || stage_ == Stage::WaitingForRound)
        if (WaitingRoomScene* room = runningWaitingRoom()) followWaitingRoom(room);
    // The message names what was being waited for, which is why the steps below keep waitingFor_
    // up to date.
    if (now - stageStart_ > stageLimit()) {
        fail("stalled in " + stageName() + " after " + std::to_string(static_cast<int>(now - stageStart_)) +
             " s of game time" + (waitingFor_.empty() ? "" : ", waiting for " + waitingFor_));
        return;
    }
    // A dialog of the waiting room before the round (a failed join, a locked card choice, too few
    // diamonds) ends the road at once: the player cannot go on from it.
    if (stage_ == Stage::Entering || stage_ == Stage::Buying || stage_ == Stage::WaitingForRound)
        if (WaitingRoomScene* room = runningWaitingRoom())
            if (DialogBox* dialog = shownDialog(room)) {
                // Once the card choice has been tapped, the dialog is taken as the answer to that
                // tap, and the message says so; otherwise only the stage is named.
                fail("the waiting room shows the dialog \"" + oneLine(dialog->getMessage()) + "\" " +
                     (stage_ == Stage::Buying && purchaseAsked_
                          ? "for the " + std::to_string(choices_.cards) + "-card choice and sends no purchase"
                          : "in " + stageName()));
                return;
            }
    switch (stage_) {
        case Stage::Entering:
            // The waiting room sends the join as it enters.
            if (now - stageStart_ > kScreenSeconds && runningWaitingRoom() &&
                BingoGameRoom::getInstance()->getState() == BingoGameRoom::kGameInLobby)
                fail("the waiting room of room " + std::to_string(choices_.roomNum) + " sends no join");
            break;
        case Stage::Buying:
            buyInWaitingRoom(now);
            break;
        case Stage::WaitingForRound:
            // The scene change decides, not the server's start event: the player can act only once
            // the round is on screen.
            if (runningRound()) {
                say("player: the waiting room hands over to the round\n");
                moveTo(Stage::Round, now);
                waitingFor_ = "the round's end";
            } else if (roundRunning_ && !bought_.empty() &&
                       BingoGameRoom::getInstance()->getState() == BingoGameRoom::kGameRoundRunning) {
                // The player's cards are in the running round: the waiting room hands over at its start.
                if (roundSeenAt_ < 0) roundSeenAt_ = now;
                if (now - roundSeenAt_ > kScreenSeconds) {
                    WaitingRoomScene* room = runningWaitingRoom();
                    fail(std::string("the waiting room does not hand over to the running round (") +
                         (!room                     ? "it is not the running scene"
                          : !room->getInGameScene() ? "it built no round scene from the purchase"
                                                    : "its round scene is not shown") +
                         ")");
                }
            }
            break;
        case Stage::Round:
            // Looked at before the round itself, so no more taps are aimed at a round that has
            // given way to its results.
            if (runningResults()) {
                say("player: the round is over: %zu bingo(s), %d boost(s) spent\n", bingos_.size(), boostsSpent_);
                moveTo(Stage::Results, now);
                waitingFor_ = "the result screen's pop-ups";
                break;
            }
            if (InGameScene* round = runningRound()) playRound(round, now);
            break;
        case Stage::Results:
            if (GameResultScene* results = runningResults()) {
                followResults(results, now);
                break;
            }
            // Reached once the result layer is no longer the running one; the layer that took its
            // place decides how the road goes on.
            afterResults(now);
            break;
        case Stage::Again:
            leaveWaitingRoom(now);
            break;
        default:
            break;
    }
}

// ------------------------------------------------------------------ the room and the purchase

void HostPlayer::enterRoom() {
    const RoomData* room = RoomsData::getRoomDataByRoomNum(choices_.roomNum);
    if (!room) {
        fail("there is no room " + std::to_string(choices_.roomNum) + " in the room table");
        return;
    }
    // The interval is shown with the same 3 s minimum that stageLimit() uses, so a table value of
    // 2000 ms is printed as 3.0 s.
    say("player: goes into room %d (card cost %d diamonds, ball every %.1f s)\n", choices_.roomNum,
        room->getOneCardCost(), std::max(3000, room->getBallInterval()) / 1000.0);
    waitingFor_ = "the join reply";
    // The lobby has no room cards to tap yet: the host opens the room's waiting room as a room
    // card's tap would (the bet comes from the options).
    say("player: enters room %d directly: the lobby has no room cards yet\n", choices_.roomNum);
    if (engine::Scene* scene =
            WaitingRoomScene::loadScene(false, choices_.roomNum, choices_.bet, false, false, false, false)) {
        engine::Director::getInstance()->replaceScene(scene);
        return;
    }
    fail("room " + std::to_string(choices_.roomNum) + "'s waiting room does not load");
}

// The dialog shown on the layer, if any.
DialogBox* HostPlayer::shownDialog(engine::Node* layer) {
    // Looks at direct children only and skips hidden dialogs, which may stay attached to the
    // layer.
    if (!layer || !layer->getChildren()) return nullptr;
    for (engine::Object* o : *layer->getChildren())
        if (auto* dialog = dynamic_cast<DialogBox*>(o); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

WaitingRoomScene* HostPlayer::runningWaitingRoom() {
    return dynamic_cast<WaitingRoomScene*>(SceneUtils::getCurrentRunningSceneLayer());
}

// Prints a label only when its text differs from the last one shown, so a status that stays up for
// many frames gives one line.
void HostPlayer::followWaitingRoom(WaitingRoomScene* room) {
    auto text = [](engine::Node* node) -> std::string {
        auto* label = dynamic_cast<engine::LabelProtocol*>(node);
        // A hidden label reads as empty. That resets the remembered text, and the same words are
        // printed again if the label comes back. For a null node the cast is null, so isVisible()
        // is not reached.
        return label && node->isVisible() ? label->getString() : "";
    };
    const std::string status = text(room->getStatusLabel());
    const std::string countdown = text(room->getCountDownLabel());
    if (status != shownStatus_) {
        shownStatus_ = status;
        if (!status.empty()) say("waiting room: status \"%s\"\n", oneLine(status).c_str());
    }
    if (countdown != shownCountdown_) {
        shownCountdown_ = countdown;
        if (!countdown.empty()) say("waiting room: countdown %s\n", countdown.c_str());
    }
}

// The card choice for that many cards: the menu item tagged with the count, in the choice menu of
// the choice node tagged with the count.
engine::Node* HostPlayer::cardChoice(engine::Node* node, int cards) {
    // Searches depth first and returns the first match, or null when the whole subtree has none.
    if (!node || !node->getChildren()) return nullptr;
    for (engine::Object* o : *node->getChildren()) {
        auto* child = dynamic_cast<engine::Node*>(o);
        if (!child) continue;
        engine::Node* menu = child->getParent();
        // The tag alone is not enough, since small numbers can tag other nodes as well. For two
        // cards the match is an item tagged 2, in a menu with the choice-menu tag, whose parent is
        // tagged 2 as well, and it has to be visible on screen to be tapped.
        if (child->getTag() == cards && dynamic_cast<engine::Menu*>(menu) &&
            menu->getTag() == WaitingRoomScene::kChoiceMenuTag && menu->getParent() &&
            menu->getParent()->getTag() == cards && child->isVisibleOnScreen())
            return child;
        if (engine::Node* found = cardChoice(child, cards)) return found;
    }
    return nullptr;
}

// A button by its title among the node's descendants.
engine::ControlButton* HostPlayer::buttonTitled(engine::Node* node, const std::string& title) {
    if (!node || !node->getChildren()) return nullptr;
    for (engine::Object* o : *node->getChildren()) {
        auto* child = dynamic_cast<engine::Node*>(o);
        // A child that is no node casts to null, which this cast passes on and the recursive call
        // answers with null.
        if (auto* button = dynamic_cast<engine::ControlButton*>(child))
            if (titleOf(button) == title) return button;
        if (engine::ControlButton* found = buttonTitled(child, title)) return found;
    }
    return nullptr;
}

// Runs each frame of the Buying stage in two phases: until the card choice has been tapped it
// looks for that choice, and afterwards it watches for the auto-daub offer and for signs that the
// purchase went out. The stage itself is left by the purchase reply in buyCardReturn().
void HostPlayer::buyInWaitingRoom(double now) {
    if (purchaseAsked_) {
        // Three cards or more: the auto-daub offer; the player just plays.
        WaitingRoomScene* room = runningWaitingRoom();
        if (engine::ControlButton* play = room ? buttonTitled(room, "Just Play") : nullptr;
            play && shownAndEnabled(play) && !autoDaubAnswered_) {
            // Remembered so the button is tapped once, even if it stays visible for more frames.
            autoDaubAnswered_ = true;
            // The wait starts again here, because the purchase can only follow this answer: 3 s
            // from now, not from the first tap.
            purchaseAskedAt_ = now;
            say("player: the auto-daub offer: taps \"Just Play\"\n");
            tapAt(middleOf(play));
        }
        // The tap sends the purchase (or shows why not, above); a choice that does neither is a
        // waiting room that does not do its part.
        if (now - purchaseAskedAt_ > kScreenSeconds &&
            BingoGameRoom::getInstance()->getState() == BingoGameRoom::kGameInRoom)
            fail("the waiting room's " + std::to_string(choices_.cards) + "-card choice sends no purchase");
        return;
    }
    // The choices are left on screen for 1.5 s before one is tapped.
    if (now - stageStart_ < kReadSeconds) return;
    WaitingRoomScene* room = runningWaitingRoom();
    engine::Node* choice = room ? cardChoice(room, choices_.cards) : nullptr;
    if (!choice) {
        // A missing choice is tolerated until 1.5 + 3 = 4.5 s into the stage, as the room may
        // still be building its menus.
        if (now - stageStart_ < kReadSeconds + kScreenSeconds) return;
        fail("the waiting room shows no " + std::to_string(choices_.cards) + "-card choice");
        return;
    }
    // Set before the tap, so that anything the tap sets off already finds the purchase marked as
    // asked for.
    purchaseAsked_ = true;
    purchaseAskedAt_ = now;
    const RoomData* data = RoomsData::getRoomDataByRoomNum(choices_.roomNum);
    // The price is per card and per bet step: a card at 5 diamonds, bought four times at bet 2, is
    // shown as 5 * 4 * 2 = 40.
    say("player: taps the %d-card choice (%d diamonds; card limit %d)\n", choices_.cards,
        data ? data->getOneCardCost() * choices_.cards * choices_.bet : 0, User::getCurrentUser()->getCardLimit());
    waitingFor_ = "the purchase reply";
    tapAt(middleOf(choice));
}

// Moves Entering on to Buying when the join succeeds. A join reply in another stage, such as one
// after a reconnect, is printed and has no further effect.
void HostPlayer::connectGameReturn(int error) {
    say("realtime: join reply %d%s\n", error, error == 0 ? " (in the room)" : "");
    if (stage_ != Stage::Entering) return;
    if (error != 0) {
        fail("the room refused the join (" + std::to_string(error) + ")");
        return;
    }
    stage_ = Stage::Buying;
    // The reading delay in buyInWaitingRoom() counts from this time.
    stageStart_ = lastNow_;
    waitingFor_ = "the card choice";
}

void HostPlayer::buyCardReturn(int error, int cardCount, BingoGameNetwork::_GameCard* cards,
                               BingoGameNetwork::_GameDetails details, bool, int extendCost) {
    // A refusal leaves any cards and balls already stored untouched, and it ends the road only
    // while the player is buying.
    if (error != 0) {
        say("realtime: purchase refused (%d)\n", error);
        if (stage_ == Stage::Buying) fail("the server refused the purchase (" + std::to_string(error) + ")");
        return;
    }
    say("realtime: purchase reply: %d card(s), %d balls every %.1f s%s, extra balls %d rubies\n", cardCount,
        details.totalBalls, details.ballIntervalMs / 1000.0, details.isBlackout ? ", blackout" : "", extendCost);
    // A further purchase reply replaces the cards instead of adding to them. The order of the
    // reply gives the card numbers used in the output.
    bought_.clear();
    for (int i = 0; cards && i < cardCount; ++i) {
        BoughtCard card;
        card.id = cards[i].cardID;
        // The numbers are copied into the card's own vector, so they do not depend on the reply's
        // array after this call.
        if (cards[i].numbers && cards[i].numNumbers > 0)
            card.numbers.assign(cards[i].numbers, cards[i].numbers + cards[i].numNumbers);
        std::copy(cards[i].giftCounts, cards[i].giftCounts + 4, card.gifts.begin());
        card.special = cards[i].specialPatternMask;
        std::string line;
        for (size_t n = 0; n < card.numbers.size(); ++n) line += (n ? " " : "") + std::to_string(card.numbers[n]);
        say("player: card %d: %s%s\n", i + 1, line.c_str(), card.special ? " (own pattern)" : "");
        bought_.push_back(std::move(card));
    }
    details_ = details;
    // A null ball pointer gives an empty range, and a negative total counts as zero, so neither
    // leads to a read outside the array.
    balls_.assign(details.balls, details.balls ? details.balls + std::max(0, details.totalBalls) : details.balls);
    // The details were copied with their pointer in them; it is cleared because balls_ now holds
    // the values.
    details_.balls = nullptr;
    // Only the first successful reply moves the stage. stageStart_ stays at the start of Buying,
    // so the next limit covers the purchase as well.
    if (stage_ == Stage::Buying) {
        stage_ = Stage::WaitingForRound;
        waitingFor_ = "the round's start";
    }
}

void HostPlayer::onEvent_GamePrepare(int msToStart) {
    // Rounds up to whole seconds: 4001 ms is printed as 5 s and 4000 ms as 4 s.
    say("realtime: countdown: the round starts in %d s\n", (msToStart + 999) / 1000);
}

void HostPlayer::onEvent_GameStart(int bingosLeft, int players, int msSinceStart) {
    say("realtime: the round runs: %d bingos to win, %d players%s\n", bingosLeft, players,
        msSinceStart > 0 ? (", " + std::to_string(msSinceStart) + " ms in").c_str() : "");
    // frame() uses this to tell a round that has not begun from one the waiting room fails to hand
    // over to.
    roundRunning_ = true;
}

void HostPlayer::onEvent_GameFinish() {
    say("realtime: the round is finished\n");
    finished_ = true;
}

// ------------------------------------------------------------------ the round

int HostPlayer::cardNumber(int cardID) const {
    // Numbers start at 1 in purchase order, and 0 stands for an id that is not among the bought
    // cards.
    for (size_t i = 0; i < bought_.size(); ++i)
        if (bought_[i].id == cardID) return static_cast<int>(i) + 1;
    return 0;
}

// Whether the daubs on the card hold a winning pattern (the round's or the card's own), read
// without touching the card's own claim state.
bool HostPlayer::patternComplete(InGameScene* round, BingoCard* card) {
    // Each bit stands for a covered cell. A pattern is complete when all its bits are covered:
    // covered 10111 holds pattern 00110, but not 01100.
    const uint32_t covered = card->getCoveredMask();
    const uint32_t own = card->getSpecialPattern();
    // A zero mask means there is no pattern. Without that test it would match every card, since
    // nothing at all has to be covered.
    if (own && (covered & own) == own) return true;
    if (engine::Array* patterns = round ? round->getWinningPatterns() : nullptr)
        for (engine::Object* o : *patterns)
            if (auto* p = dynamic_cast<engine::Integer*>(o)) {
                const uint32_t mask = static_cast<uint32_t>(p->getValue());
                if (mask && (covered & mask) == mask) return true;
            }
    return false;
}

// Tells playRound() and turnToPageWithWork() whether a card still needs the player, without
// tapping anything. Cards that daub themselves and cards that already have their bingo need
// nothing.
bool HostPlayer::cardHasWork(BingoCard* card, double now) const {
    if (card->getAutoDaub() || card->getIsBingo()) return false;
    // Reads round_, which playRound() sets before any card is looked at.
    if (!claimed_.count(cardNumber(card->getCardID())) && patternComplete(round_, card)) return true;
    if (engine::Array* cells = card->getBingoCardCells())
        for (engine::Object* o : *cells) {
            auto* cell = dynamic_cast<BingoCardCell*>(o);
            if (!cell || cell->hasDaub) continue;
            auto at = calledAt_.find(cell->getCellNumber());
            // A ball called at 10.0 s becomes work at 10.4 s. Numbers not called yet have no entry
            // in the map.
            if (at != calledAt_.end() && at->second + kReactionSeconds <= now) return true;
        }
    return false;
}

// Daubs all the cells that are due on one card and then presses its BINGO button if a pattern is
// complete. The daubs come first, so the last one and the claim can happen in the same frame.
void HostPlayer::daubAndClaim(InGameScene* round, BingoCard* card, double now) {
    if (card->getAutoDaub() || card->getIsBingo()) return;
    const int number = cardNumber(card->getCardID());
    if (engine::Array* cells = card->getBingoCardCells()) {
        for (unsigned i = 0; i < cells->count(); ++i) {
            auto* cell = dynamic_cast<BingoCardCell*>(cells->objectAtIndex(i));
            if (!cell || cell->hasDaub) continue;
            auto at = calledAt_.find(cell->getCellNumber());
            if (at == calledAt_.end() || at->second + kReactionSeconds > now) continue;
            // The cell's index in the array is also its position index on the card.
            tapAt(card->convertToWorldSpace(card->getCellPosition(static_cast<int>(i))));
            // Reads the cell again straight after the tap; an unchanged flag means the tap did not
            // reach it, and a later frame tries once more.
            say("player: daubs %s on card %d%s\n", ballName(cell->getCellNumber()).c_str(), number,
                cell->hasDaub ? "" : " (the tap missed)");
        }
    }
    // One claim per card at a time: neither a card already claimed nor one whose claim is on its
    // way is pressed again.
    if (claimed_.count(number) || round->isClaimInFlight(card->getCardID()) || !patternComplete(round_, card)) return;
    engine::ControlButton* bingo = card->getBingoButton();
    if (!shownAndEnabled(bingo)) return;
    // Marked before the tap, so the claim the tap starts is not taken in playRound() or
    // winGameReturn() for one a boost made.
    claimed_.insert(number);
    tapAt(middleOf(bingo));
    // A claim on its way is tested first. A bingo during the extra balls is worded separately,
    // because it is not settled by a claim reply of its own.
    const char* outcome = round->isClaimInFlight(card->getCardID())             ? ": the claim goes to the server"
                          : card->getIsBingo() && round->getInExtraBallsState() ? ": a bingo on the extra balls"
                          : card->getIsBingo()                                  ? ": a bingo"
                          : card->getBadBingoLocked() ? ": a bad bingo, the card is locked for a while"
                                                      : ": nothing happens";
    say("player: presses BINGO on card %d%s\n", number, outcome);
    // The card celebrates; the player looks before tapping on.
    pageSettles_ = now + 0.3;
}

// Swipes towards the first page, other than the current one, that has a card with work. It is
// called when the cards in view have none left.
void HostPlayer::turnToPageWithWork(InGameScene* round, double now) {
    BingoCardScrollView* view = round->getCardView();
    // With a single page there is nowhere to go, and nextSwipe_ keeps swipes at least a second
    // apart.
    if (!view || view->getNumPages() < 2 || now < nextSwipe_) return;
    const int current = view->getCurrentPageIndex();
    int target = -1;
    for (int p = 0; p < view->getNumPages() && target < 0; ++p) {
        if (p == current) continue;
        if (engine::Layer* page = view->getPage(p))
            for (engine::Object* o : *page->getChildren())
                if (auto* card = dynamic_cast<BingoCard*>(o))
                    if (cardHasWork(card, now)) target = p;
    }
    if (target < 0) return;
    const engine::Point middle = middleOf(view);
    // Four tenths of the view height from the middle stays inside the view: at a height of 300 the
    // finger travels 120 of the 150 available.
    const float reach = view->getViewSize().height * 0.4f;
    // Up moves on to the next page, down back to the one before.
    const engine::Point to = middle + engine::Point(0, target > current ? reach : -reach);
    // One swipe moves one page, however far away the target is; later calls bring the view the
    // rest of the way.
    dragFromTo(middle, to);
    // Pages are printed from 1 while the index starts at 0: from index 0 forwards prints 2, and
    // from index 2 backwards also prints 2.
    say("player: swipes to card page %d\n",
        std::clamp(target > current ? current + 2 : current, 1, view->getNumPages()));
    nextSwipe_ = now + 1.0;
    // playRound() leaves the cards alone until this time.
    pageSettles_ = now + 0.6;
}

// Spends the boost in the tube a second after it was first seen. lastBoostSeen_ holds that time
// and is negative while no boost is being waited on, which also happens when the tube empties or
// the round ends.
void HostPlayer::spendBoost(InGameScene* round, double now) {
    PowerBoostTube* tube = round->getPowerBoostTube();
    if (!tube || !tube->hasMagicBoost() || round->getIsRoundOver()) {
        lastBoostSeen_ = -1;
        return;
    }
    if (lastBoostSeen_ < 0) {
        lastBoostSeen_ = now;
        say("player: the tube shows a %s boost\n", boostName(tube->getCurrentBoost()->magicBoostID()).c_str());
        return;
    }
    if (now - lastBoostSeen_ < kBoostDelaySeconds) return;
    engine::Node* bulb = tube->getBulbChild();
    if (!bulb) return;
    // The kind is read before the tap, which can empty the tube.
    const int kind = tube->getCurrentBoost()->magicBoostID();
    tapAt(bulb->convertToWorldSpaceAR(engine::Point()));
    // Only an emptied tube counts as a boost spent. If one is still there the timer starts over,
    // and the boost is announced and tapped again.
    if (!tube->hasMagicBoost()) {
        ++boostsSpent_;
        say("player: spends the %s boost\n", boostName(kind).c_str());
    }
    lastBoostSeen_ = -1;
}

// Answers the offer once, after it has been on screen for 1.5 s. It is found by its tag among the
// round's children, so an offer not yet shown costs nothing.
void HostPlayer::answerExtraBalls(InGameScene* round, double now) {
    auto* offer = dynamic_cast<ExtraBallsPopUp*>(round->getChildByTag(InGameScene::kExtraBallsOfferTag));
    if (!offer || extraAnswered_ || offer->getPurchasePending()) return;
    // The player reads the offer first.
    if (extraSeenAt_ < 0) extraSeenAt_ = now;
    if (now - extraSeenAt_ < kReadSeconds) return;
    extraAnswered_ = true;
    const int rubies = User::getCurrentUser()->getRuby();
    // The wish to take the balls holds only if the rubies cover it: with a cost of 10 and 8 in
    // hand the offer is refused.
    const bool take = choices_.takeExtraBalls && rubies >= offer->getRubyCost();
    say("player: extra balls offered for %d rubies (holds %d): %s\n", offer->getRubyCost(), rubies,
        take ? "takes them" : "refuses");
    // The tap can take the offer off the round. This reference keeps the object alive for the
    // check after it.
    engine::RefPtr<ExtraBallsPopUp> keep(offer);
    if (take && offer->getButton())
        tapAt(middleOf(offer->getButton()));
    else if (offer->getCloseButton())
        tapAt(middleOf(offer->getCloseButton()));
    // A tap that worked leaves either a purchase under way or an offer that is gone; if neither is
    // true, the tap had no effect.
    if (!offer->getPurchasePending() && round->getChildByTag(InGameScene::kExtraBallsOfferTag) == offer)
        say("player: the tap on the offer missed\n");
}

// One frame of the round. New balls and claims are recorded first, then the offer and the boost
// are dealt with, and the cards come last, since they have to wait while the view settles.
void HostPlayer::playRound(InGameScene* round, double now) {
    round_ = round;
    if (engine::Array* called = round->getCalledBallNums()) {
        // Starts at the first ball not yet seen, so each ball is printed once even if several were
        // added since the last frame.
        for (int i = ballsSeen_; i < static_cast<int>(called->count()); ++i) {
            auto* ball = dynamic_cast<engine::Integer*>(called->objectAtIndex(static_cast<unsigned>(i)));
            const int n = ball ? ball->getValue() : 0;
            say("ball %d: %s\n", i + 1, ballName(n).c_str());
            // emplace keeps an existing entry, so a number that appears again keeps its first time
            // and its daub is not put off.
            calledAt_.emplace(n, now);
        }
        ballsSeen_ = static_cast<int>(called->count());
    }
    // A boost that completes a pattern claims it by itself.
    for (size_t i = 0; i < bought_.size(); ++i)
        if (round->isClaimInFlight(bought_[i].id) && claimed_.insert(static_cast<int>(i) + 1).second)
            say("player: card %zu claims a bingo by itself (a boost completed it)\n", i + 1);
    // Balls are still recorded while the round is being left, but nothing more is tapped.
    if (round->getIsLeaving()) return;
    answerExtraBalls(round, now);
    spendBoost(round, now);
    BingoCardScrollView* view = round->getCardView();
    // While the card view snaps to a page the player waits.
    if (!view || now < pageSettles_) return;
    if (engine::Array* inView = view->getCardsInView()) {
        bool work = false;
        // A pressed BINGO button raises pageSettles_, so the loop stops there and the other cards
        // wait for a later frame.
        for (unsigned i = 0; i < inView->count() && now >= pageSettles_; ++i)
            if (auto* card = dynamic_cast<BingoCard*>(inView->objectAtIndex(i))) {
                daubAndClaim(round, card, now);
                // Asked after the daubs, so it reports what is still open: a tap that missed, or a
                // pattern that could not be claimed yet.
                work = work || cardHasWork(card, now);
            }
        if (!work) turnToPageWithWork(round, now);
    }
}

// ------------------------------------------------------------------ the results

// The text of a button's title ("" for none).
std::string HostPlayer::titleOf(engine::ControlButton* button) {
    if (!button) return "";
    auto* label = dynamic_cast<engine::LabelProtocol*>(button->getTitleLabelForState(engine::ControlState::Normal));
    std::string title = label ? label->getString() : "";
    // Room left for an icon is padded with spaces.
    while (!title.empty() && title.back() == ' ') title.pop_back();
    return title;
}

// Prints what each kind of pop-up shows, found by trying the known classes in turn. Any other kind
// is printed with its class name alone.
void HostPlayer::describePopUp(GameResultScene* results, PopUpLayer* popUp) {
    const std::string name = className(popUp);
    std::string line = "player: reads the " + name;
    if (auto* rewards = dynamic_cast<RewardsPopUp*>(popUp)) {
        // The amounts come from the result scene; only the eggs are read from the pop-up, where a
        // missing list counts as 0.
        line += ": " + std::to_string(results->getResultCoins()) + " coins, " +
                std::to_string(results->getResultDiamonds()) + " diamonds, " +
                std::to_string(results->getResultRuby()) + " rubies, " +
                std::to_string(rewards->getUnopenedEggs() ? rewards->getUnopenedEggs()->count() : 0u) + " egg(s) found";
    } else if (auto* levelUp = dynamic_cast<LevelUpPopUp*>(popUp)) {
        line += ": level " + std::to_string(levelUp->getLevel());
    } else if (auto* jackpot = dynamic_cast<BetMoreJackpotPopUp*>(popUp)) {
        line += ": " + std::to_string(jackpot->getJackpotAmount()) + " rubies";
    } else if (auto* trophies = dynamic_cast<TrophyRewardsPopUp*>(popUp)) {
        auto* count = dynamic_cast<engine::LabelProtocol*>(trophies->getCountLabel());
        line += ": trophies " + (count ? count->getString() : std::string("?"));
        if (trophies->getCompletedStage() > 0)
            line += ", stage " + std::to_string(trophies->getCompletedStage()) + " completed";
    } else if (auto* unlock = dynamic_cast<RoomUnlockPopUp*>(popUp)) {
        line += ": room " + std::to_string(unlock->getRoomNum());
    } else if (auto* rankings = dynamic_cast<RankingsPopUp*>(popUp)) {
        if (auto* ranks = dynamic_cast<engine::LabelProtocol*>(rankings->getRanksLabel()))
            line += ": \"" + oneLine(ranks->getString()) + "\"";
        if (rankings->getFullRankingList())
            line += ", " + std::to_string(rankings->getFullRankingList()->count()) + " rows";
    } else if (auto* collection = dynamic_cast<CollectionRewardsPopUp*>(popUp)) {
        line += ": " +
                std::to_string(collection->getCollectionRewards() ? collection->getCollectionRewards()->count() : 0u) +
                " reward(s)";
    }
    say("%s\n", line.c_str());
}

void HostPlayer::followResults(GameResultScene* results, double now) {
    PopUpLayer* popUp = results->getCurrentPopUp();
    // A new pop-up is recognised by its address. The tap counter and the egg mark belong to a
    // single pop-up and start afresh with it.
    if (popUp != resultPopUp_) {
        resultPopUp_ = popUp;
        popUpSeenAt_ = now;
        popUpActions_ = 0;
        eggsOpened_ = false;
        if (popUp) describePopUp(results, popUp);
    }
    if (!popUp || results->isLeaving()) return;
    // The player reads first, and gives each tap a moment to show its effect.
    if (now - popUpSeenAt_ < kReadSeconds || now - lastPopUpAction_ < 2.0) return;
    // answerPopUp() may find nothing to tap. Comparing the counter makes the 2 s pause follow real
    // taps only, so a button that appears later is answered promptly.
    const int actionsBefore = popUpActions_;
    answerPopUp(popUp);
    if (popUpActions_ != actionsBefore) lastPopUpAction_ = now;
}

void HostPlayer::answerPopUp(PopUpLayer* popUp) {
    // Four taps are allowed for one pop-up, enough for a rewards pop-up that needs one to reach
    // the eggs, one to open them and one to close. If a fifth would be needed, the road fails.
    if (popUpActions_ >= 4) {
        fail("the " + className(popUp) + " does not close on its buttons");
        return;
    }
    waitingFor_ = "the " + className(popUp) + " to close";
    auto* rewards = dynamic_cast<RewardsPopUp*>(popUp);
    // The first screen of the rewards: its own button leads on, so it is taken ahead of the close
    // button below.
    if (rewards && !rewards->isEggScreenShown() && shownAndEnabled(rewards->getButton())) {
        ++popUpActions_;
        say("player: taps \"%s\"\n", titleOf(rewards->getButton()).c_str());
        tapAt(middleOf(rewards->getButton()));
        return;
    }
    if (rewards && rewards->isEggScreenShown() && !eggsOpened_ && shownAndEnabled(rewards->getOpenButton())) {
        ++popUpActions_;
        // Keeps the open button from being tapped twice; afterwards the pop-up is handled like the
        // others.
        eggsOpened_ = true;
        // Counted before the tap, which may change the list of unopened eggs.
        const unsigned eggs = rewards->getUnopenedEggs() ? rewards->getUnopenedEggs()->count() : 0u;
        say("player: taps \"%s\" for %u egg(s)\n", titleOf(rewards->getOpenButton()).c_str(), eggs);
        tapAt(middleOf(rewards->getOpenButton()));
        return;
    }
    // Anything else is closed; a pop-up without a close button goes on with its button. While
    // neither shows (eggs opening, a count running) the player watches.
    if (Button* close = popUp->getCloseButton(); close && close->isVisibleOnScreen()) {
        ++popUpActions_;
        say("player: closes the %s\n", className(popUp).c_str());
        tapAt(middleOf(close));
    } else if (shownAndEnabled(popUp->getButton())) {
        ++popUpActions_;
        say("player: taps \"%s\"\n", titleOf(popUp->getButton()).c_str());
        tapAt(middleOf(popUp->getButton()));
    }
}

// Decides by the layer that followed the results. A layer of neither kind, as during a scene
// change, leaves the stage as it is, and the next frame looks again within the limit of the
// Results stage.
void HostPlayer::afterResults(double now) {
    engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
    if (dynamic_cast<WaitingRoomScene*>(layer)) {
        say("player: plays again: back in the waiting room of room %d\n", choices_.roomNum);
        moveTo(Stage::Again, now);
        waitingFor_ = "the way out of the waiting room";
        return;
    }
    if (dynamic_cast<LobbyScene*>(layer)) {
        returnedToLobby_ = true;
        // The balances are printed before fail(), so they appear even though the road ends here.
        printAfter();
        fail("play again has no waiting room to go to yet: the result screen went back to the lobby");
    }
}

// Called each frame once the player is back in the waiting room: it asks to leave after 1.5 s and
// then waits for the lobby, which is checked first because it is the end of the road.
void HostPlayer::leaveWaitingRoom(double now) {
    engine::Layer* layer = SceneUtils::getCurrentRunningSceneLayer();
    if (dynamic_cast<LobbyScene*>(layer)) {
        say("player: back in the lobby\n");
        returnedToLobby_ = true;
        printAfter();
        stage_ = Stage::Done;
        return;
    }
    auto* waiting = dynamic_cast<WaitingRoomScene*>(layer);
    // While the room is already on its way out, nothing is counted against it.
    if (!waiting || waiting->getIsLeaving() || now - stageStart_ < kReadSeconds) return;
    if (leftWaitingRoom_) {
        // The leave is asked for once and has until 11.5 s after the stage began to take effect.
        if (now - stageStart_ > kReadSeconds + 10)
            fail("the waiting room's leave does not take the player out yet: the road ends in the waiting room");
        return;
    }
    leftWaitingRoom_ = true;
    say("player: leaves the waiting room\n");
    // The layout's leave button.
    waiting->leaveRoom(nullptr);
}

void HostPlayer::printAfter() {
    after_ = balances();
    haveAfter_ = true;
    say("player: balances after: %s\n", balanceText(after_).c_str());
}

// ------------------------------------------------------------------ replies

void HostPlayer::winGameReturn(int error, int cardID, BingoGameNetwork::BingoWinType::WinType winType, int16_t rank,
                               const BingoGameNetwork::_BingoPayout* payout) {
    const int number = cardNumber(cardID);
    // A claim sent and answered between two looks of the player: a boost completed the card.
    if (claimed_.insert(number).second)
        say("player: card %d claims a bingo by itself (a boost completed it)\n", number);
    if (error != 0) {
        ++refusedClaims_;
        // Taking the mark away lets daubAndClaim() press the button again if the pattern still
        // stands.
        claimed_.erase(number);
        say("realtime: claim on card %d refused (%d)\n", number, error);
        return;
    }
    OwnBingo bingo;
    bingo.card = number;
    bingo.rank = rank;
    // Without a payout the amounts keep their defaults, but the bingo still counts, with its rank.
    if (payout) {
        bingo.coins = payout->numCoins;
        bingo.diamonds = payout->numDiamonds;
    }
    bingos_.push_back(bingo);
    say("realtime: claim on card %d approved%s: rank %d", number,
        winType == BingoGameNetwork::BingoWinType::kWinSpecialPattern ? " (own pattern)" : "", rank);
    if (payout)
        say(", %d coins, %d diamonds, %d rubies, %d eggs, %d trophies", payout->numCoins, payout->numDiamonds,
            payout->numRuby, payout->numEggs, payout->numTrophy);
    say("\n");
}

void HostPlayer::onEvent_GameBingoWin(const BingoGameNetwork::_GameWinner* winners, int count) {
    const int64_t own = static_cast<int64_t>(User::getCurrentUser()->getID());
    for (int i = 0; winners && i < count; ++i) {
        // The player's own bingo is in the list too. It is printed as "you" and left out of the
        // count of other winners.
        const bool mine = winners[i].winnerID == own;
        if (!mine) ++otherWinners_;
        say("realtime: bingo by %s, rank %d, %d bingos left\n", mine ? "you" : winners[i].winnerName.c_str(),
            winners[i].rank, winners[i].bingoLeft);
    }
}

void HostPlayer::extendGameReturn(int error) {
    // The text built for a refusal is a temporary that lives until the whole call has finished, so
    // its c_str() is valid while say() prints it.
    say("realtime: extra balls %s\n", error == 0 ? "bought" : ("refused (" + std::to_string(error) + ")").c_str());
}

void HostPlayer::claimRewardsReturn(int error, const BingoGameNetwork::_PlayerProperties* p) {
    // A success code without properties is handled like a refusal, as there would be nothing to
    // print.
    if (error != 0 || !p) {
        say("realtime: reward claim refused (%d)\n", error);
        return;
    }
    say("realtime: rewards claimed: level %d, %d XP, %d coins, %d diamonds, %d rubies, %d scissors\n", p->level, p->xp,
        p->coins, p->diamonds, p->ruby, p->scissors);
}

void HostPlayer::claimEggsReturn(int error, const BingoGameNetwork::_PlayerProperties* p) {
    if (error != 0 || !p) {
        say("realtime: egg claim refused (%d)\n", error);
        return;
    }
    say("realtime: eggs claimed: %d coins, %d diamonds, %d rubies, %d scissors\n", p->coins, p->diamonds, p->ruby,
        p->scissors);
}

void HostPlayer::consumeBoostsReturn(int error) {
    say("realtime: boosts used %s\n", error == 0 ? "recorded" : ("refused (" + std::to_string(error) + ")").c_str());
}

void HostPlayer::onReconnectLobbyAndLeaveGame() { say("realtime: the game room was lost; back in the lobby\n"); }

void HostPlayer::onDisconnect(int lastError) { say("realtime: connection lost (%d)\n", lastError); }

// ------------------------------------------------------------------ summary

void HostPlayer::roundPaid(const servers::rt::RoundGrant& grant) {
    // A later grant replaces the earlier one. havePaid_ makes printServerPaid() and summary() use
    // these figures.
    paid_ = grant;
    havePaid_ = true;
}

void HostPlayer::printServerPaid() const {
    if (!havePaid_) {
        say("bingo-host: the server paid no round of the player\n");
        return;
    }
    say("bingo-host: the server paid the round: %lld bingo(s), %lld of them on the extra balls, for %lld coins, %lld "
        "diamonds, %lld rubies%s; in all %lld coins, %lld diamonds, %lld rubies, %lld XP\n",
        static_cast<long long>(paid_.bingos), static_cast<long long>(paid_.extraBallBingos),
        static_cast<long long>(paid_.bingoCoins), static_cast<long long>(paid_.bingoDiamonds),
        static_cast<long long>(paid_.bingoRuby), paid_.jackpot ? " and the legend jackpot" : "",
        static_cast<long long>(paid_.coins), static_cast<long long>(paid_.diamonds), static_cast<long long>(paid_.ruby),
        static_cast<long long>(paid_.xp));
}

// Builds the closing line from the choices, the claims, the server's payment and the balances. It
// can also be called for a road that stopped early, where parts not known yet are left out or
// replaced by the client's own figures.
std::string HostPlayer::summary() const {
    std::string line = "room " + std::to_string(choices_.roomNum) + ", " + std::to_string(bought_.size()) +
                       " card(s) at bet " + std::to_string(choices_.bet) + ", ";
    // The bingos the server approved: its claim replies, and once it has paid the round, what it
    // paid for (the extra balls' bingos, which are never claimed one by one, among them).
    int coins = 0, diamonds = 0;
    for (const OwnBingo& b : bingos_) {
        coins += b.coins;
        diamonds += b.diamonds;
    }
    // The paid count is preferred because it includes the extra balls' bingos. Before the payment
    // only the approved claims can be counted.
    const long long count = havePaid_ ? paid_.bingos : static_cast<long long>(bingos_.size());
    if (count == 0) {
        line += "no bingo";
    } else {
        // The ranks the claim replies gave, then the extra balls' bingos (ranked by the client).
        std::string parts;
        if (!bingos_.empty()) {
            parts = "ranks";
            for (const OwnBingo& b : bingos_) parts += " " + std::to_string(b.rank);
        }
        // With claims ranked 4 and 9 and a payment for three bingos, one of them on the extra
        // balls, the text becomes "3 bingo(s) (ranks 4 9, 1 on the extra balls)".
        if (havePaid_ && paid_.extraBallBingos > 0)
            parts += (parts.empty() ? "" : ", ") + std::to_string(paid_.extraBallBingos) + " on the extra balls";
        line += std::to_string(count) + " bingo(s)" + (parts.empty() ? "" : " (" + parts + ")");
        line += ", payouts " + std::to_string(havePaid_ ? paid_.bingoCoins : coins) + " coins " +
                std::to_string(havePaid_ ? paid_.bingoDiamonds : diamonds) + " diamonds";
        if (havePaid_ && paid_.bingoRuby > 0) line += " " + std::to_string(paid_.bingoRuby) + " rubies";
    }
    // The jackpot is what remains of all rubies paid after those for the bingos: 120 in all with
    // 20 for bingos gives 100.
    if (havePaid_ && paid_.jackpot)
        line += ", the legend jackpot of " + std::to_string(paid_.ruby - paid_.bingoRuby) + " rubies";
    line +=
        ", " + std::to_string(otherWinners_) + " other winner(s), " + std::to_string(boostsSpent_) + " boost(s) spent";
    // Left out if the player never started, since there is nothing to compare with. The second
    // value of each pair is read at the time of this call, not taken from after_.
    if (haveBefore_) {
        const Balances now = balances();
        line += ", experience " + std::to_string(before_.xp) + " -> " + std::to_string(now.xp) + " (level " +
                std::to_string(before_.level) + " -> " + std::to_string(now.level) + ")";
        line += ", balances " + std::to_string(before_.coins) + " -> " + std::to_string(now.coins) + " coins, " +
                std::to_string(before_.diamonds) + " -> " + std::to_string(now.diamonds) + " diamonds, " +
                std::to_string(before_.rubies) + " -> " + std::to_string(now.rubies) + " rubies";
    }
    return line;
}

}  // namespace host
