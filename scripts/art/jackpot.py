"""The jackpot and trophy pop-ups: the trophy and its base in the round's HUD sheet ("jackpot.png"
comes with the common sheet, glowBall.png and spinlight.png with the common sheet too, the stage
bar's pieces with the common pictures)."""

SHEETS = {
    "Images/BingoGame/inGameHUD": [
        ("trophy.png", (70, 84)), ("trophy_base.png", (90, 30)),
    ],
}
