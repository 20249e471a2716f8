"""The magic boosts: their pictures in the round's HUD sheet, the Bomb's two explosions, the
collection reveal's ring and glow frames in the daub-animation sheet, and the coin burst's
particle texture."""

HUD_FRAMES = [
    ("magicBoost/diamond.png", (30, 30)), ("coin.png", (30, 30)), ("magicBoost/magicEgg.png", (28, 34)),
    ("magicBoost/scissors.png", (30, 30)), ("magicBoost/instantwin1.png", (34, 34)),
    ("magicBoost/instantwin2.png", (34, 34)), ("magicBoost/electric1.png", (32, 32)),
    ("magicBoost/electric2.png", (20, 20)), ("magicBoost/electricloop.png", (36, 36)),
    ("magicBoost/bomb.png", (32, 32)), ("magicBoost/doublepayout.png", (34, 30)),
    ("magicBoost/freedaub.png", (30, 30)),
]


def frames(name, count, size):
    return [("%s_%d.png" % (name, k), size) for k in range(count)]


SHEETS = {
    "Images/BingoGame/inGameHUD": HUD_FRAMES,
    "Animations/ExplosionMain": frames("ExplosionMain", 23, (48, 48)),
    "Animations/ExplosionSecondary": frames("ExplosionSecondary", 23, (32, 32)),
    "Animations/DaubAnimation": frames("CollectionRing", 7, (40, 40))
    + [("Collection_glowBall.png", (8, 8)), ("Collection_centerGlow.png", (40, 40))],
}

IMAGES = {
    "Animations/Particles/coin.png": (16, 16, (250, 200, 40, 255)),
}
