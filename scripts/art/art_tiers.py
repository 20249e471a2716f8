# The larger art tiers. The game picks "medium" (content scale 2) or "large" (content scale 4) by
# the screen's height and looks a picture up there before the shared folder. The layouts place
# children in per cent of "Images/Common/empty.png", so it must be one point at every tier: its
# pixels grow with the content scale. Every other placeholder is shared by all tiers.

IMAGES = {
    "medium/Images/Common/empty.png": (2, 2, (0, 0, 0, 0)),
    "large/Images/Common/empty.png": (4, 4, (0, 0, 0, 0)),
}
