"""The round's pop-ups and the reward icon: the reward pictures and the auto-daub buttons in the
round's HUD sheet, the thirteen winning-pattern pictures in a sheet of their own, and the pictures
of the blackout and free-boost contents."""

SHEETS = {
    "Images/BingoGame/inGameHUD": [
        # coin.png, magicBoost/scissors.png and magicBoost/magicEgg.png come with the boosts' art.
        ("diamond.png", (56, 56)), ("xp.png", (56, 56)), ("boost.png", (64, 64)), ("ruby.png", (56, 56)),
        ("betterBoostSign.png", (28, 28)), ("spinIcon.png", (56, 56)), ("collectibleIcon.png", (56, 56)),
        ("reward_box.png", (64, 60)), ("button_plus.png", (44, 44)), ("button_minus.png", (44, 44)),
    ],
    "Images/BingoGame/winning_pattern": [
        (name, (44, 44)) for name in
        ["vertical%d.png" % i for i in range(1, 6)] + ["horizontal%d.png" % i for i in range(1, 6)]
        + ["diagonal1.png", "diagonal2.png", "fourCorners.png"]
    ],
}

IMAGES = {
    "Images/BingoGame/blackoutCard.png": (120, 120, (40, 40, 60, 255)),
    "Images/BingoGame/freeBoostRound.png": (160, 90, (250, 200, 60, 255)),
}
