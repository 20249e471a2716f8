/*
 * Keeps a menu item's state images inside one sprite batch. Initialisation attaches the batch, and
 * the three image setters then go through replaceBatchImage, which swaps one image in the batch
 * and updates the matching inherited pointer. After a swap the setters refresh which image is
 * visible, so the pointers and the batch's children must change together.
 */
#include "UI/MenuItemSpriteWithBatch.h"

#include "App/Create.h"

#include "engine/Sprite.h"

MenuItemSpriteWithBatch* MenuItemSpriteWithBatch::create(engine::SpriteBatchNode* batch, engine::Node* normal,
                                                         engine::Node* selected, engine::Node* disabled) {
    return create(batch, normal, selected, disabled, nullptr, nullptr);
}

MenuItemSpriteWithBatch* MenuItemSpriteWithBatch::create(engine::SpriteBatchNode* batch, engine::Node* normal,
                                                         engine::Node* selected, engine::Node* disabled,
                                                         engine::Object* target, engine::MenuHandler selector) {
    return created(new MenuItemSpriteWithBatch(), [&](MenuItemSpriteWithBatch* item) {
        return item->initWithNormalSprite(batch, normal, selected, disabled, target, selector);
    });
}

MenuItemSpriteWithBatch* MenuItemSpriteWithBatch::create(engine::SpriteBatchNode* batch, engine::Node* normal,
                                                         engine::Node* selected, engine::Object* target,
                                                         engine::MenuHandler selector) {
    return create(batch, normal, selected, nullptr, target, selector);
}

bool MenuItemSpriteWithBatch::initWithNormalSprite(engine::SpriteBatchNode* batch, engine::Node* normal,
                                                   engine::Node* selected, engine::Node* disabled,
                                                   engine::Object* target, engine::MenuHandler selector) {
    // A node can have just one parent, so a batch already placed elsewhere is refused.
    if (!batch || batch->getParent()) return false;
    // Set before the base initialisation receives the images, because the setters do nothing while
    // there is no batch.
    batchNode_ = batch;
    addChild(batch, 1);
    return MenuItemSprite::initWithNormalSprite(normal, selected, disabled, target, selector);
}

void MenuItemSpriteWithBatch::replaceBatchImage(engine::Node*& slot, engine::Node* image, int tag) {
    // Without a batch the slot keeps its old value.
    if (!batchNode_) return;
    engine::Node* previous = slot;
    if (image) {
        image->setAnchorPoint(engine::Point());
        batchNode_->addChild(image, 0, tag);
    }
    // For a moment old and new image carry the same tag, so the old one is removed by pointer and
    // not by tag. A null image just empties the slot.
    if (previous) batchNode_->removeChild(previous, true);
    slot = image;
}

void MenuItemSpriteWithBatch::setNormalImage(engine::Node* image) {
    if (image == normal_) return;
    replaceBatchImage(normal_, image, kNormalImageTag);
    // The item's size follows the normal image alone; clearing that image keeps the last size.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImagesVisibility();
}

void MenuItemSpriteWithBatch::setSelectedImage(engine::Node* image) {
    // The normal image is already a child of the batch and cannot be added to it a second time.
    if (image == normal_ || image == selectedImage_) return;
    replaceBatchImage(selectedImage_, image, kSelectedImageTag);
    updateImagesVisibility();
}

void MenuItemSpriteWithBatch::setDisabledImage(engine::Node* image) {
    if (image == normal_ || image == disabled_) return;
    replaceBatchImage(disabled_, image, kDisabledImageTag);
    updateImagesVisibility();
}
