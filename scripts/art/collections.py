"""Room collections: each shipped room's collectible pictures and icons and its collection decor
("<room>/collection/<file>" in the room's atlas, as the room table names them), the collection
backgrounds (the shared default and each room's own, a sheet each), and the small reward icons,
progress bar parts, arrows and decor of the collection scene and its pop-ups."""

import os
import xml.etree.ElementTree as ElementTree

ROOM_TABLE = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "xml", "RoomData.xml")
BACKGROUND = (480, 320)


def _text(element, name, default=""):
    child = element.find(name)
    return child.text.strip() if child is not None and child.text else default


def _rooms():
    rooms = ElementTree.parse(ROOM_TABLE).getroot().find("Rooms")
    return [room for room in rooms if _text(room, "artdownload", "false").lower() != "true"]


def _room_frames(room):
    name = _text(room, "name")
    frames, seen = [], set()

    def add(file, size):
        frame = "%s/collection/%s" % (name, file)
        if file and frame not in seen:
            seen.add(frame)
            frames.append((frame, size))

    for entry in room.find("collections") if room.find("collections") is not None else []:
        add(_text(entry, "img"), (56, 56))
        add(_text(entry, "icon") or _text(entry, "img"), (44, 44))
    for part in room.find("collection_bg") if room.find("collection_bg") is not None else []:
        add(_text(part, "img"), (96, 64))
    return name, frames


def _sheets():
    sheets = {}
    backgrounds = {"default_collection_background"}
    for room in _rooms():
        name, frames = _room_frames(room)
        sheets["Images/BingoGame/" + name] = frames
        if _text(room, "collection_default_bg", "true").lower() == "false" and room.find("collection_bg") is not None:
            backgrounds.add(name + "_collection_background")
    for background in sorted(backgrounds):
        sheets["Images/BingoGame/" + background] = [(background + ".png", BACKGROUND)]
    sheets["Images/Common/common"] = [
        ("left_arrow.png", (28, 36)), ("right_arrow.png", (28, 36)),
        ("progress_bar_back.png", (128, 21)), ("progress_bar_cover.png", (128, 21)),
    ]
    sheets["Images/BingoGame/inGameHUD"] = [
        ("smallRuby.png", (16, 16)), ("smallDiamond.png", (16, 16)), ("smallCoin.png", (16, 16)),
        ("smallBoost.png", (16, 16)), ("collectible_button.png", (40, 40)),
    ]
    return sheets


SHEETS = _sheets()

IMAGES = {
    "Images/Uncommon/shadow.png": (40, 16, (0, 0, 0, 90)),
}
