#pragma once

#include "engine/MenuItem.h"

namespace engine {
class SpriteBatchNode;
}

// A sprite menu item whose images live in a sprite batch node the item owns (a child at z-order
// 1), so an item built of many sprites of one atlas draws in one batch. The normal, selected and
// disabled images are the batch's children with tags 1, 2 and 3 (anchor (0, 0)); they must be
// sprites of the batch's texture. Giving the item its current normal image again changes nothing,
// and a selected or disabled image that is the normal image is ignored.
class MenuItemSpriteWithBatch : public engine::MenuItemSprite {
public:
    static constexpr int kNormalImageTag = 1;
    static constexpr int kSelectedImageTag = 2;
    static constexpr int kDisabledImageTag = 3;

    static MenuItemSpriteWithBatch* create(engine::SpriteBatchNode* batch, engine::Node* normal, engine::Node* selected,
                                           engine::Node* disabled);
    static MenuItemSpriteWithBatch* create(engine::SpriteBatchNode* batch, engine::Node* normal, engine::Node* selected,
                                           engine::Node* disabled, engine::Object* target,
                                           engine::MenuHandler selector);
    static MenuItemSpriteWithBatch* create(engine::SpriteBatchNode* batch, engine::Node* normal, engine::Node* selected,
                                           engine::Object* target, engine::MenuHandler selector);

    using engine::MenuItemSprite::initWithNormalSprite;
    virtual bool initWithNormalSprite(engine::SpriteBatchNode* batch, engine::Node* normal, engine::Node* selected,
                                      engine::Node* disabled, engine::Object* target, engine::MenuHandler selector);

    void setNormalImage(engine::Node* image) override;
    void setSelectedImage(engine::Node* image) override;
    void setDisabledImage(engine::Node* image) override;

    engine::SpriteBatchNode* getBatchNode() const { return batchNode_; }

private:
    void replaceBatchImage(engine::Node*& slot, engine::Node* image, int tag);

    engine::SpriteBatchNode* batchNode_ = nullptr;  // a child
};
