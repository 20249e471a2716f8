#pragma once

class PopUpLayer;

// The owner of a pop-up. A pop-up reports its close and its two buttons here; an owner of several
// pop-ups tells them apart by the pop-up's tag. Every operation has an empty default body.
//
// A class of any subsystem that owns pop-ups derives from this interface alone; its header needs
// no other part of the UI kit.
class PopUpDelegate {
public:
    virtual ~PopUpDelegate() = default;
    virtual void closeButtonPressed(PopUpLayer* popUp) { (void)popUp; }
    virtual void buttonPressed(PopUpLayer* popUp) { (void)popUp; }
    virtual void button2Pressed(PopUpLayer* popUp) { (void)popUp; }
};
