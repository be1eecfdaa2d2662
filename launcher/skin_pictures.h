#pragma once
// The launcher's own pictures: the skinned window's background (its outside in the key colour
// magenta), the agreement windows' background (outside in white) and the picture buttons' frames
// (normal, hovered, pressed side by side). They are drawn here and written as PNG files by
// tools/launcherart and by the sample game's maker, into the game directory's "launcher_skin" folder.

// File names in the picture folder.
inline constexpr const char* kPictureLauncherBackground = "window.png";
inline constexpr const char* kPictureAgreementBackground = "agreement.png";
inline constexpr const char* kPictureWideButton = "button_wide.png";
inline constexpr const char* kPictureCloseButton = "button_close.png";
inline constexpr const char* kPictureStartButton = "button_start.png";
inline constexpr const char* kPictureHideButton = "button_hide.png";
