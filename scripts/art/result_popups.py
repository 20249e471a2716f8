"""The result screen's pop-ups: the level-up badge and the rankings' collectible egg in the round's
HUD sheet, and the party decoration behind the level-up and room-unlock announcements."""

SHEETS = {
    "Images/BingoGame/inGameHUD": [
        # hostess2.png and spinlight.png come with the common sheet; coin, diamond, ruby, the magic
        # egg and smallTrophy.png with the round's art.
        ("bigXP.png", (72, 72)), ("collectibleEggSmall.png", (32, 40)),
    ],
}

IMAGES = {
    "Images/Uncommon/partyDecor.png": (240, 120, (250, 120, 200, 255)),
}
