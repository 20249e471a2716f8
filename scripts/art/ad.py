"""The rewarded-video art: the video sign a screen puts on its video button ("Earn ..."), in the
ad sheet the waiting room loads; and the waiting room's purchase marks in the round's HUD sheet
(the check on the bought card choice, the card the tutorial holds over the one-card choice)."""

SHEETS = {
    "Images/Ad/ad_common": [
        ("videoBonus.png", (40, 30)),
    ],
    "Images/BingoGame/inGameHUD": [
        ("check.png", (40, 36)),
        ("classicCard1.png", (90, 110)),
    ],
}
