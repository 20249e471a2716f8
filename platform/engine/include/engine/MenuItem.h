#pragma once

#include <string>

#include "engine/Node.h"

namespace engine {

class Array;

// A tappable item of a menu. Anchor (0.5, 0.5). activate() calls the selector with the item when
// the item is enabled.
class MenuItem : public Node {
public:
    static MenuItem* create();
    static MenuItem* create(Object* target, MenuHandler selector);
    bool init() override;
    virtual bool initWithTarget(Object* target, MenuHandler selector);

    virtual void selected() { selected_ = true; }
    virtual void unselected() { selected_ = false; }
    virtual void activate();
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    // The hit rectangle in the parent's space (the bounding box, so scale and rotation count).
    virtual Rect rect() const;
    void setTarget(Object* target, MenuHandler selector);
    Object* getTarget() const { return target_; }
    MenuHandler getSelector() const { return selector_; }

protected:
    Object* target_ = nullptr;  // not retained
    MenuHandler selector_ = nullptr;
    bool enabled_ = true;
    bool selected_ = false;
};

// An item shown by up to three images: normal, selected and disabled (each a child at the
// item's origin). The content size is the normal image's.
class MenuItemSprite : public MenuItem, public ColorOpacityProtocol {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Object* target = nullptr,
                                  MenuHandler selector = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Object* target, MenuHandler selector);
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Object* target,
                                      MenuHandler selector);

    virtual void setNormalImage(Node* image);
    virtual void setSelectedImage(Node* image);
    virtual void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    // Passed on to the images.
    void setColor(const Color3B& color) override;
    const Color3B& getColor() const override { return color_; }
    void setOpacity(GLubyte opacity) override;
    GLubyte getOpacity() const override { return opacity_; }

protected:
    void replaceImage(Node*& slot, Node* image, int tag);
    void updateImagesVisibility();

    Node* normal_ = nullptr;  // children
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
    Color3B color_;
    GLubyte opacity_ = 255;
};

// A sprite item made from image files. A file that is named but cannot be found fails create.
class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 Object* target = nullptr, MenuHandler selector = nullptr);
    static MenuItemImage* create(const std::string& normalFile, const std::string& selectedFile,
                                 const std::string& disabledFile, Object* target, MenuHandler selector);
    virtual bool initWithNormalImage(const std::string& normalFile, const std::string& selectedFile,
                                     const std::string& disabledFile, Object* target, MenuHandler selector);
};

// An item showing a label (any node; text labels can be changed through setString).
class MenuItemLabel : public MenuItem {
public:
    static MenuItemLabel* create(Node* label, Object* target = nullptr, MenuHandler selector = nullptr);
    virtual bool initWithLabel(Node* label, Object* target, MenuHandler selector);
    Node* getLabel() const { return label_; }
    void setLabel(Node* label);
    void setString(const std::string& text);
    void setEnabled(bool enabled) override;

private:
    Node* label_ = nullptr;  // child
    Color3B enabledColor_;
};

// An item that shows one of its sub-items at a time. activate() first moves to the next sub-item
// (wrapping), then calls back.
class MenuItemToggle : public MenuItem {
public:
    // Sub-items up to the first null.
    static MenuItemToggle* createWithTarget(Object* target, MenuHandler selector, MenuItem* item, ...);
    static MenuItemToggle* createWithTarget(Object* target, MenuHandler selector, Array* items);
    static MenuItemToggle* create(MenuItem* item);
    ~MenuItemToggle() override;
    using MenuItem::initWithTarget;
    virtual bool initWithTarget(Object* target, MenuHandler selector, Array* items);

    void addSubItem(MenuItem* item);
    Array* getSubItems() const { return subItems_; }
    unsigned getSelectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(unsigned index);
    MenuItem* selectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    RefPtr<Array> subItems_;
    MenuItem* current_ = nullptr;  // the sub-item shown (a child)
    unsigned selectedIndex_ = 0;
};

}  // namespace engine
