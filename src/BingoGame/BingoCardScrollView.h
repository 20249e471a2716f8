#pragma once

#include "engine/Array.h"
#include "engine/Layer.h"

#include "Network/BingoGameProtocol.h"
#include "UI/SnapScrollView.h"

class BingoCard;

// One page of the card view: a window-sized layer holding up to four cards in a fixed grid.
class BingoCardsRow : public engine::Layer {
public:
    // Null for a null or empty array.
    static BingoCardsRow* create(engine::Array* cards, int rows, int cols);
    bool initWithCards(engine::Array* cards, int rows, int cols);
    // The scale of the page's cards: 1, or (page height - 65 x s) / rows / 251.5 when the rows do
    // not fit in the page's height.
    static float cardScaleFor(int rows, float pageHeight, float resolutionScale);

protected:
    BingoCardsRow() = default;
};

// The card view of the round scene: a vertically paged snap scroll view of card pages, two cards
// a page on a phone and four on a large screen (640 or more density-independent units high).
// The auto-daub cards are the last ones of the records. It restarts the bingo stars of the page
// when the player begins to scroll, and the first stop past the first page uses up one of the
// player's card-scroll tips.
class BingoCardScrollView : public SnapScrollView_Pages {
public:
    // Null without cards.
    static BingoCardScrollView* create(int numCards, BingoGameNetwork::_GameCard* cards, int rows, int cols,
                                       int freeIndex, int numAutoDaubCards, int betMultiplier);
    bool initWithCardRows(int numCards, BingoGameNetwork::_GameCard* cards, int rows, int cols, int freeIndex,
                          int numAutoDaubCards, int betMultiplier);
    BingoCardsRow* constructBingoCardsRow(int cardsOnPage, int autoDaubOnPage, int totalCards,
                                          BingoGameNetwork::_GameCard* cards, int firstIndex, int rows, int cols,
                                          int freeIndex, int betMultiplier);

    // Cards per page: 4 when the window's frame height in density-independent units is 640 or
    // more, else 2.
    static int getMaxNumCardsPerRow();
    // The page layout, pure: pages for n cards at p a page, the grid of every page, and how many
    // of page `page`'s cards are auto-daub cards.
    static int numPagesFor(int numCards, int perPage);
    static void gridFor(int numCards, int perPage, int& rows, int& cols);
    static int autoDaubCardsOnPage(int page, int numCards, int perPage, int numAutoDaubCards);

    BingoCard* getCardByTag(int tag) const;
    // New arrays (autoreleased) of every card page by page, and of the cards on pages not in view.
    engine::Array* getAllCards() const;
    engine::Array* getCardsNotInView() const;
    // The current page's children; null without a current page.
    engine::Array* getCardsInView() const;

    using SnapScrollView_Pages::beginAtItem;
    using SnapScrollView_Pages::beginToScroll;
    using SnapScrollView_Pages::stoppedAtItem;
    void beginToScroll(engine::Layer* page, int index) override;
    void stoppedAtItem(engine::Layer* page, int index) override;
    void beginAtItem(engine::Layer* page, int index) override;

    bool getScrollTipCounted() const { return scrollTipCounted_; }

protected:
    BingoCardScrollView() = default;

private:
    bool scrollTipCounted_ = false;
};
