/*
 * Spreads a round's cards over pages and feeds them to a vertical snap scroll view. The create
 * path works out the cards per page from the screen, builds each page's cards from their slice of
 * the game records, and hands them to a page layer that scales and places them. Later lookups walk
 * the pages' children, while the scroll callbacks restart star animations and count scroll tips.
 */
#include "BingoGame/BingoCardScrollView.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/GLView.h"

#include "App/Create.h"
#include "App/PositionUtils.h"
#include "Data/User.h"
#include "Platform/android/PlatformSettings.h"

#include "BingoGame/BingoCard.h"

// --- One page ------------------------------------------------------------------------------

BingoCardsRow* BingoCardsRow::create(engine::Array* cards, int rows, int cols) {
    if (!cards || cards->count() == 0) return nullptr;
    return created(new BingoCardsRow(), &BingoCardsRow::initWithCards, cards, rows, cols);
}

float BingoCardsRow::cardScaleFor(int rows, float pageHeight, float resolutionScale) {
    const float cardHeight = BingoCard::getCardSize().height;
    // Rows that fit the whole page height keep full size; the margin of 65 x s comes off just when
    // they do not. Two rows of 251.5 need 503, so a page of 480 at resolution scale 1 gives (480 -
    // 65) / 2 / 251.5, about 0.83.
    if (rows <= 0 || static_cast<float>(rows) * cardHeight <= pageHeight) return 1;
    return (pageHeight - 65 * resolutionScale) / static_cast<float>(rows) / cardHeight;
}

bool BingoCardsRow::initWithCards(engine::Array* cards, int rows, int cols) {
    if (!engine::Layer::init() || !cards || rows <= 0 || cols <= 0) return false;
    const engine::Size size = getContentSize();
    const int n = std::min(rows * cols, static_cast<int>(cards->count()));
    const float scale = cardScaleFor(rows, size.height, PositionUtils::getResolutionScale());
    const float cardHeight = BingoCard::getCardSize().height;
    // Cards are added last to first: siblings of equal z-order draw in the order they were added,
    // so earlier cards end up over later ones. It also makes child 0 the page's last card.
    for (int k = n - 1; k >= 0; --k) {
        auto* card = dynamic_cast<BingoCard*>(cards->objectAtIndex(static_cast<unsigned>(k)));
        if (!card) continue;
        // With the anchor at the bottom centre, the positions below set the card's lower edge, so
        // raising the top row by one scaled card height clears the row beneath.
        card->setAnchorPoint(engine::Point(0.5f, 0));
        if (scale != 1) card->setScale(scale);
        addChild(card);
        float x = 48.1f;
        if (cols == 2) {
            const bool firstColumn = k % cols == 0;
            x = rows == 2 ? (firstColumn ? 41 : 70) : (firstColumn ? 34 : 77);
        }
        PositionUtils::setNodeRelativeToScreenResolution(card, x, 2, size);
        if (rows == 2) {
            if (k / cols == 0) {
                PositionUtils::setNodeRelativeToScreenResolution(card, x, 3, size);
                card->setPositionY(card->getPositionY() + cardHeight * scale);
            } else if (engine::Node* decor = card->getDecor()) {
                decor->setVisible(false);
            }
        }
    }
    return true;
}

// --- The view ------------------------------------------------------------------------------

int BingoCardScrollView::getMaxNumCardsPerRow() {
    const engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    const float density = PlatformSettings::ScreenDensity();
    const float height = view ? view->getFrameSize().height : 0;
    // A height of 1280 at density 2 gives 640 and so four cards; 1080 gives 540 and so two. A
    // missing view counts as height 0, and the density check prevents a division by zero; both
    // cases fall back to two.
    return density > 0 && height / density >= 640 ? 4 : 2;
}

int BingoCardScrollView::numPagesFor(int numCards, int perPage) {
    if (numCards <= 0 || perPage <= 0) return 0;
    // Rounds up: 5 cards at 2 a page make (5 + 1) / 2 = 3 pages.
    return (numCards + perPage - 1) / perPage;
}

void BingoCardScrollView::gridFor(int numCards, int perPage, int& rows, int& cols) {
    cols = numCards > 1 ? 2 : 1;
    // Three cards at four a page have cols 2, and min(4, 3) = 3 is above 2, so they take two rows;
    // two cards stay in one row.
    rows = std::min(perPage, numCards) > cols ? 2 : 1;
}

int BingoCardScrollView::autoDaubCardsOnPage(int page, int numCards, int perPage, int numAutoDaubCards) {
    const int autoCards = std::min(std::max(numAutoDaubCards, 0), numCards);
    // Take five cards, two of them auto-daub, at two a page: firstAuto is 3. Page 0 ends at 2,
    // giving -1 and so 0; page 1 ends at 4, giving 1; page 2 ends at 5, giving 2, cut to the 1
    // card it holds.
    const int firstAuto = numCards - autoCards;
    const int first = page * perPage;
    const int onPage = std::min(perPage, numCards - first);
    return std::max(0, std::min(onPage, std::min((page + 1) * perPage, numCards) - firstAuto));
}

BingoCardScrollView* BingoCardScrollView::create(int numCards, BingoGameNetwork::_GameCard* cards, int rows, int cols,
                                                 int freeIndex, int numAutoDaubCards, int betMultiplier) {
    return created(new BingoCardScrollView(), &BingoCardScrollView::initWithCardRows, numCards, cards, rows, cols,
                   freeIndex, numAutoDaubCards, betMultiplier);
}

// Here rows, cols and freeIndex are passed through to each card's prepareBingoCard; the grid of
// the page itself comes from gridFor.
bool BingoCardScrollView::initWithCardRows(int numCards, BingoGameNetwork::_GameCard* cards, int rows, int cols,
                                           int freeIndex, int numAutoDaubCards, int betMultiplier) {
    if (numCards <= 0 || !cards) return false;
    const int perPage = getMaxNumCardsPerRow();
    const int pages = numPagesFor(numCards, perPage);
    engine::Array* pageLayers = engine::Array::createWithCapacity(static_cast<unsigned>(pages));
    for (int p = 0; p < pages; ++p) {
        const int first = p * perPage;
        const int onPage = std::min(perPage, numCards - first);
        const int autoOnPage = autoDaubCardsOnPage(p, numCards, perPage, numAutoDaubCards);
        if (BingoCardsRow* page = constructBingoCardsRow(onPage, autoOnPage, numCards, cards, first, rows, cols,
                                                         freeIndex, betMultiplier))
            pageLayers->addObject(page);
    }
    const float s = PositionUtils::getResolutionScale();
    float swipe = 40 + 2 * s;
    if (pageLayers->count() > 0) {
        auto* firstPage = dynamic_cast<engine::Node*>(pageLayers->objectAtIndex(0));
        if (firstPage && firstPage->getChildrenCount() > 0)
            if (auto* card = dynamic_cast<BingoCard*>(firstPage->getChildren()->objectAtIndex(0)))
                swipe = card->getCellSize() + 2 * s;
    }
    const float pageSize = engine::Director::getInstance()->getWinSize().height;
    return initWithPages(pageLayers, pageSize, 0, engine::ScrollDirection::Vertical, swipe, true);
}

BingoCardsRow* BingoCardScrollView::constructBingoCardsRow(int cardsOnPage, int autoDaubOnPage, int totalCards,
                                                           BingoGameNetwork::_GameCard* cards, int firstIndex, int rows,
                                                           int cols, int freeIndex, int betMultiplier) {
    engine::Array* pageCards = engine::Array::createWithCapacity(static_cast<unsigned>(std::max(cardsOnPage, 0)));
    const int autoFrom = cardsOnPage - std::min(autoDaubOnPage, cardsOnPage);
    for (int i = 0; i < cardsOnPage; ++i) {
        BingoCard* card = BingoCard::create(i);
        if (!card) continue;
        card->setBetMultiplier(betMultiplier);
        pageCards->addObject(card);
        if (i >= autoFrom) card->setAutoDaub(true);
        card->prepareBingoCard(cards[firstIndex + i], rows, cols, freeIndex);
    }
    int gridRows = 1, gridCols = 1;
    // The grid comes from the total, not from this page's share, so a short last page matches the
    // others: with 5 cards at 4 a page, the fifth alone still gets the 2 x 2 scale and the
    // top-left place.
    gridFor(totalCards, getMaxNumCardsPerRow(), gridRows, gridCols);
    return BingoCardsRow::create(pageCards, gridRows, gridCols);
}

BingoCard* BingoCardScrollView::getCardByTag(int tag) const {
    for (int p = 0; p < getNumPageLayers(); ++p)
        if (engine::Layer* page = getPage(p))
            if (auto* card = dynamic_cast<BingoCard*>(page->getChildByTag(tag))) return card;
    return nullptr;
}

engine::Array* BingoCardScrollView::getAllCards() const {
    engine::Array* all = engine::Array::create();
    for (int p = 0; p < getNumPageLayers(); ++p)
        if (engine::Layer* page = getPage(p))
            for (engine::Object* o : *page->getChildren())
                if (auto* card = dynamic_cast<BingoCard*>(o)) all->addObject(card);
    return all;
}

engine::Array* BingoCardScrollView::getCardsNotInView() const {
    engine::Array* cards = engine::Array::create();
    engine::Array* pages = getNotInViewPages();
    for (engine::Object* o : *pages)
        if (auto* page = dynamic_cast<engine::Node*>(o))
            for (engine::Object* child : *page->getChildren())
                if (auto* card = dynamic_cast<BingoCard*>(child)) cards->addObject(card);
    return cards;
}

engine::Array* BingoCardScrollView::getCardsInView() const {
    // This is the page's own child list, not a copy as in the two methods above, so callers must
    // not add or remove cards while walking it.
    engine::Layer* page = getCurrentPage();
    return page ? page->getChildren() : nullptr;
}

void BingoCardScrollView::beginToScroll(engine::Layer* /*page*/, int /*index*/) {
    engine::Array* cards = getCardsInView();
    if (!cards) return;
    for (engine::Object* o : *cards) {
        auto* card = dynamic_cast<BingoCard*>(o);
        if (!card) break;
        if (card->getIsBingo()) card->restartBingoStarAnimation();
    }
}

void BingoCardScrollView::stoppedAtItem(engine::Layer* /*page*/, int index) {
    // A tip is counted once per view. The flag is set only when a tip was used, so without a user
    // or with no tips left the check is made again at the next stop.
    if (index < 1 || scrollTipCounted_) return;
    User* user = User::getCurrentUser();
    if (!user || user->getCardScrollTipsLeft() < 1) return;
    user->decrementCardScrollTipsLeft();
    user->saveFile();
    scrollTipCounted_ = true;
}

void BingoCardScrollView::beginAtItem(engine::Layer* /*page*/, int /*index*/) {}
