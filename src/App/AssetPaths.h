#pragma once

// The art several screens share, each name spelled once: the sprite sheets, pictures and fonts of
// the assets root. A screen's own art (one pop-up's atlas, a room's sheets) stays with its class.
namespace assets {

// Sprite sheets (and the textures their batches draw from).
constexpr const char* kCommonSheet = "Images/Common/common.plist";
constexpr const char* kCommon2Sheet = "Images/Common/common2.plist";
constexpr const char* kHudSheet = "Images/BingoGame/inGameHUD.plist";
constexpr const char* kHudTexture = "Images/BingoGame/inGameHUD.png";
constexpr const char* kAdSheet = "Images/Ad/ad_common.plist";
constexpr const char* kPurchaseSheet = "Images/Purchase/purchase.plist";
constexpr const char* kDaubAnimationSheet = "Animations/DaubAnimation.plist";
constexpr const char* kDaubAnimationTexture = "Animations/DaubAnimation.png";

// Pictures.
constexpr const char* kEmptyPicture = "Images/Common/empty.png";
constexpr const char* kPopUpBoxPicture = "Images/Common/popUpBox.png";
constexpr const char* kPopUpRowPicture = "Images/Common/popUpRow.png";
constexpr const char* kPopUpHighlightRowPicture = "Images/Common/popUpHighlightRow2.png";
constexpr const char* kTransparentContainerPicture = "Images/Common/transparentContainer.png";
constexpr const char* kWhiteBorderBoxPicture = "Images/Common/whiteBorderBox.png";
constexpr const char* kSwitchMaskPicture = "Images/Common/switchMask.png";
constexpr const char* kProgressBarFillPicture = "Images/Common/progress_bar_fill.png";
constexpr const char* kPartyDecorPicture = "Images/Uncommon/partyDecor.png";
constexpr const char* kStarParticle = "Animations/Particles/star.png";
constexpr const char* kWhiteStarParticle = "Animations/Particles/whitestar.png";

// Fonts: the outline fonts by file, the bitmap fonts by size, colour and outline.
constexpr const char* kGroboldFont = "fonts/grobold.ttf";
constexpr const char* kImpactFont = "fonts/impact.ttf";
constexpr const char* kGrobold13WhiteOutlineFont = "fonts/Grobold13-whiteOutline.fnt";
constexpr const char* kGrobold20WhiteFont = "fonts/Grobold20-white.fnt";
constexpr const char* kGrobold21PinkFont = "fonts/Grobold21-pink.fnt";
constexpr const char* kGrobold23YellowBrownOutlineFont = "fonts/Grobold23-yellow-brownOutline.fnt";
constexpr const char* kGrobold25WhiteOutlineFont = "fonts/Grobold25-whiteOutline.fnt";
constexpr const char* kGrobold32PinkFont = "fonts/Grobold32-pink.fnt";
constexpr const char* kGrobold57PinkFont = "fonts/Grobold57-pink.fnt";
constexpr const char* kGrobold57YellowBrownOutlineFont = "fonts/Grobold57-yellow-brownOutline.fnt";
constexpr const char* kImpact15BlackFont = "fonts/Impact15-black.fnt";
constexpr const char* kImpact23WhiteOutlineFont = "fonts/Impact23-whiteOutline.fnt";

}  // namespace assets
