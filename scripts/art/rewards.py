"""The rewards pop-up: the hostess beside the round's rewards, and the closed and opened magic egg
of the egg screen, in the round's HUD sheet."""

SHEETS = {
    "Images/BingoGame/inGameHUD": [
        # xp.png, ruby.png, coin.png, diamond.png and magicBoost/scissors.png come with the
        # round's art; bigXP.png (the experience badge) with the result pop-ups' art.
        ("hostess.png", (90, 150)), ("magicEggNoFrame.png", (56, 70)), ("magicEggOpened.png", (64, 70)),
    ],
}
