"""The boost tube beside the cards: the glass, the bulb, the water body, the frost of a drain, the
buy prompt and its button in the round's HUD sheet ("magicBoostTube.png" also marks the tube and
the bulb for the tutorial's cut-outs), and the water surface's twelve animation frames."""

SHEETS = {
    "Images/BingoGame/inGameHUD": [
        ("magicBoostTube.png", (48, 60)), ("boostTubeGlass.png", (60, 220)), ("boostTubeBulb.png", (56, 56)),
        ("boostTubeWater.png", (36, 150)), ("boostTubeFrozen.png", (40, 150)), ("buyBoostPrompt.png", (80, 70)),
        ("buyBoostButton.png", (64, 28)),
        ("sugarRush/bingoBall1.png", (52, 52)),
    ],
    "Animations/PowerLiquidTop": [("PowerLiquidTop_%d.png" % k, (36, 8)) for k in range(12)],
}
