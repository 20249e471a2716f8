"""The round scene's art: each shipped room's card, cell and daub frames and its background, the
daub splash, and the round scene's HUD frames."""

# The rooms that ship with the app (the downloadable ones bring their own pack).
SHIPPED_ROOMS = ["beach", "farm", "candy", "pirate", "safari", "space"]

ROOM_FRAMES = [
    ("bingoCardFrame.png", (192, 252)),
    ("bingoTitle1.png", (28, 28)), ("bingoTitle2.png", (28, 28)), ("bingoTitle3.png", (28, 28)),
    ("bingoTitle4.png", (28, 28)), ("bingoTitle5.png", (28, 28)),
    ("cardDecor1.png", (90, 30)), ("cardDecor2.png", (90, 30)),
    ("bingoCell.png", (34, 34)), ("bingoCellPattern.png", (34, 34)),
    ("daub.png", (30, 30)), ("daubPattern.png", (30, 30)),
]

SHEETS = {}
for room in SHIPPED_ROOMS:
    SHEETS["Images/BingoGame/" + room] = [(room + "/" + frame, size) for frame, size in ROOM_FRAMES]
    SHEETS["Images/BingoGame/" + room + "_background"] = [(room + "/background.png", (240, 160))]

# The splash of a confirmed daub: 25 frames of one sheet.
SHEETS["Animations/DaubAnimation"] = [("DaubAnimation_%d.png" % i, (40, 40)) for i in range(25)]

# The round scene's own frames: the rack, the counters' boxes, the leave button and the pictures of
# the entry notices.
SHEETS["Images/BingoGame/inGameHUD"] = [
    ("ballRackFrame.png", (300, 50)), ("ballRackCap.png", (40, 44)), ("winnersLeftBox.png", (96, 40)),
    ("playersBox.png", (64, 40)), ("leaveButton.png", (64, 32)), ("hand.png", (40, 50)),
    ("smallTrophy.png", (30, 30)), ("boost.png", (40, 40)),
]
