"""The ball rack's balls: one frame per column colour (B, I, N, G, O) in each shipped room's atlas,
"<room>/bingoBall1.png" to "<room>/bingoBall5.png"."""

# The rooms whose art ships with the app (the downloadable ones bring their own atlas).
SHIPPED_ROOMS = ["beach", "farm", "candy", "pirate", "safari", "space"]

SHEETS = {
    "Images/BingoGame/" + room: [("%s/bingoBall%d.png" % (room, kind), (52, 52)) for kind in range(1, 6)]
    for room in SHIPPED_ROOMS
}

# The claim's pictures: the BINGO title of the celebration on the round's HUD sheet, the false
# claim's sign and the paper of the cells' bursts.
SHEETS["Images/BingoGame/inGameHUD"] = [("bingoText.png", (120, 44))]

IMAGES = {
    "Images/Uncommon/badBingo.png": (152, 100, (200, 40, 60, 255)),
    "Animations/Particles/papertoss.png": (12, 8, (250, 230, 120, 255)),
}
