"""The waiting room: its layout document "BingoGame/WaitingRoomScene.ccbi" (the central board, the
information panel, the card choices of 1 to 8 cards with their costs, the collection panel and the
leave button), the board's and the choices' pictures in the round's HUD sheet, and each shipped
room's decor and name in the room's own sheet (the backgrounds come with the cards' art)."""

import json
import os

SHIPPED_ROOMS = ["beach", "farm", "candy", "pirate", "safari", "space"]
HUD = "Images/BingoGame/inGameHUD.plist"
MAX_CARDS = 8

SHEETS = {
    "Images/BingoGame/inGameHUD": [
        ("waitingBoard.png", (200, 150)), ("waitingInfoPanel.png", (110, 96)),
        ("cardChoiceTray.png", (440, 84)), ("cardChoice.png", (46, 58)), ("cardChoiceCard.png", (26, 34)),
        ("collectionPanel.png", (84, 52)), ("collectionAlert.png", (20, 20)), ("patternButton.png", (72, 30)),
        ("lock.png", (20, 24)),
    ],
}
for _room in SHIPPED_ROOMS:
    SHEETS["Images/BingoGame/" + _room] = [(_room + "/roomDecor.png", (110, 70)), (_room + "/roomName.png", (100, 26))]


def _frame(name):
    return {"frame": name, "sheet": HUD}


def _choice(cards):
    """Card choice `cards`: its menu (tag 1) with the item of the same tag, the pictures that shake
    (tags 2 and 3 hold them; the menu's item shakes too) and the cost label (tag 10)."""
    pictures = [{"class": "Sprite", "frame": "cardChoiceCard.png", "position": [-6 + 4 * i, 4 - 2 * i]}
                for i in range(min(cards, 3))]
    return {
        "class": "Node", "tag": cards, "position": [30 + 54 * (cards - 1), 46],
        "children": [
            {"class": "Menu", "tag": 1, "position": [0, 0], "children": [
                {"class": "MenuItemSprite", "tag": cards, "normal": _frame("cardChoice.png"),
                 "selector": {"name": "buyCards", "target": "root"}}]},
            {"class": "Node", "tag": 2, "z": 1, "children": pictures},
            {"class": "Node", "tag": 3, "z": 1, "children": [
                {"class": "BitmapLabel", "text": str(cards), "fnt": "fonts/Grobold19-whiteOutline.fnt",
                 "position": [10, -12]}]},
            {"class": "BitmapLabel", "tag": 10, "z": 2, "text": "cost 0", "fnt": "fonts/Grobold13-whiteOutline.fnt",
             "position": [0, -38]},
        ],
    }


def layout():
    return {
        "format": "bingo-layout", "version": 1,
        "root": {"class": "WaitingRoomScene", "children": [
            # The central board: status, units and count labels are placed around its centre.
            {"class": "Node", "tag": 1, "z": 1, "position": [50, 58], "positionUnit": "percent", "children": [
                {"class": "Sprite", "z": -1, "frame": "waitingBoard.png", "sheet": HUD},
                {"class": "Label", "text": "0", "font": "fonts/grobold.ttf", "fontSize": 40, "position": [0, 30],
                 "member": {"name": "m_countDownLabel", "target": "root"}},
                {"class": "BitmapLabel", "text": "0", "fnt": "fonts/Grobold21-yellow.fnt", "position": [0, -44],
                 "member": {"name": "m_numBingoLabel", "target": "root"}},
                {"class": "Label", "text": "BINGOS THIS ROUND", "font": "fonts/grobold.ttf", "fontSize": 12,
                 "position": [0, -62], "member": {"name": "m_bingoMsgLabel", "target": "root"}},
                {"class": "ControlButton", "title": "PATTERNS", "titleFont": "fonts/grobold.ttf", "titleFontSize": 12,
                 "background": _frame("patternButton.png"), "preferredSize": [72, 30], "position": [70, -62],
                 "selectors": [{"event": "touchUpInside", "name": "showWinningPattern", "target": "root"}]},
            ]},
            # The information panel: players and cards in the room; the INFO button goes at (0, -14).
            {"class": "Node", "tag": 3, "z": 1, "position": [14, 44], "positionUnit": "percent", "children": [
                {"class": "Sprite", "z": -1, "frame": "waitingInfoPanel.png", "sheet": HUD},
                {"class": "Label", "text": "PLAYERS", "font": "fonts/grobold.ttf", "fontSize": 10, "position": [-24, 34]},
                {"class": "BitmapLabel", "text": "0", "fnt": "fonts/Grobold17-black.fnt", "position": [24, 34],
                 "member": {"name": "m_numPlayerLabel", "target": "root"}},
                {"class": "Label", "text": "CARDS", "font": "fonts/grobold.ttf", "fontSize": 10, "position": [-24, 12]},
                {"class": "BitmapLabel", "text": "0", "fnt": "fonts/Grobold17-black.fnt", "position": [24, 12],
                 "member": {"name": "m_numCardLabel", "target": "root"}},
            ]},
            # Touches off while the room flies in or out: the card choices, the bought label, the leave button.
            {"class": "Layer", "tag": 4, "z": 2, "children": [
                {"class": "Sprite", "frame": "cardChoiceTray.png", "sheet": HUD, "position": [50, 15],
                 "positionUnit": "percent", "member": {"name": "m_buyCardContainer", "target": "root"},
                 "children": [_choice(n) for n in range(1, MAX_CARDS + 1)]},
                {"class": "Label", "text": "", "font": "fonts/grobold.ttf", "fontSize": 16, "position": [50, 30],
                 "positionUnit": "percent", "member": {"name": "m_numCardBoughtLabel", "target": "root"}},
                {"class": "Menu", "z": 3, "position": [7, 90], "positionUnit": "percent", "children": [
                    {"class": "MenuItemSprite", "normal": _frame("leaveButton.png"),
                     "selector": {"name": "leaveRoom", "target": "root"}}]},
            ]},
            # The collection panel: the "%d/%d" label (tag 1) and the new-sets alert (tag 2).
            {"class": "Node", "tag": 9, "z": 1, "position": [12, 68], "positionUnit": "percent", "children": [
                {"class": "ControlButton", "title": "", "titleFont": "fonts/grobold.ttf", "titleFontSize": 12,
                 "background": _frame("collectionPanel.png"), "preferredSize": [84, 52],
                 "selectors": [{"event": "touchUpInside", "name": "showCollectible", "target": "root"}]},
                {"class": "Label", "tag": 1, "z": 1, "text": "0/0", "font": "fonts/grobold.ttf", "fontSize": 14,
                 "position": [0, -12]},
                {"class": "Sprite", "tag": 2, "z": 2, "frame": "collectionAlert.png", "sheet": HUD,
                 "position": [34, 20]},
            ]},
        ]},
    }


def low_diamond_layout():
    """The low-diamond pop-up's inside: its message and the container (tag 1) with the button
    (tag 1, "showGiftRequest") that asks friends for diamonds."""
    return {
        "format": "bingo-layout", "version": 1,
        "root": {"class": "DiamondLowPopUpContent", "children": [
            {"class": "Label", "text": "Running low on diamonds?\nYour friends can help!", "font": "fonts/grobold.ttf",
             "fontSize": 18, "position": [0, 50], "hAlign": "center"},
            {"class": "Sprite", "frame": "diamond.png", "sheet": HUD, "position": [0, 0]},
            {"class": "Node", "tag": 1, "position": [0, -60], "children": [
                {"class": "ControlButton", "tag": 1, "title": "Ask", "titleFont": "fonts/grobold.ttf",
                 "titleFontSize": 18, "background": {"frame": "yellowButtonSmall.png",
                                                     "sheet": "Images/Common/common.plist"},
                 "preferredSize": [150, 44],
                 "selectors": [{"event": "touchUpInside", "name": "showGiftRequest", "target": "root"}]}]},
        ]},
    }


def generate(art):
    art.write(os.path.join(art.ASSETS, "BingoGame", "WaitingRoomScene.ccbi"), json.dumps(layout(), indent=1) + "\n")
    art.write(os.path.join(art.ASSETS, "Social", "DiamondLowPopUpContent.ccbi"),
              json.dumps(low_diamond_layout(), indent=1) + "\n")
