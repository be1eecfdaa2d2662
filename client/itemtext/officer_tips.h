#pragma once
// Tooltips of things that are not items: an officer title (status bar, city officer windows,
// title badges), a formation and a soldier AI mode (soldier window), a general of the generals
// collection, and the equipment-book entries and achievements of the soul windows. Each keys the
// shared tooltip (tip_cache.h) with its own kind, rebuilds only when the key or the anchor
// changed and draws on every call. The officer and general texts also have an append form that
// writes at the end of another description and leaves title, footer, cache and placement alone:
//
//   ItemText_ShowOfficerTip(x, y, height, code, 1);      // the tip of an officer title
//   ItemText_ShowOfficerTip(0, 0, text, code, 3);        // its lines at the end of `text`
//
// Main thread only.

#include <cstdint>

// Officer modes: 1 with the honour line (kind 5), 4 without (kind 5), 5 another character's
// title (kind 12), 3 append.
inline constexpr std::int32_t kOfficerTipHonour = 1;
inline constexpr std::int32_t kOfficerTipAppend = 3;
inline constexpr std::int32_t kOfficerTipPlain = 4;
inline constexpr std::int32_t kOfficerTipOther = 5;

// Shows the tooltip of officer title `officerCode` (0 is taken as 1) beside the anchor.
void ItemText_ShowOfficerTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             std::int32_t officerCode, std::int32_t mode);
// Append mode (3): the title's bonus lines at the end of `destination`; nothing without record.
void ItemText_ShowOfficerTip(std::int32_t anchorX, std::int32_t anchorY, char* destination, std::int32_t officerCode,
                             std::int32_t mode);

// The name text of formation 0..9 (the text of id 1 for any other code).
const char* ItemText_GetMatrixName(std::int32_t formationCode);
// Builds the formation's text into `destination` (its footer, the Ctrl key, behind the body's
// terminator), sets the title and places it; flipped to the anchor's left by `flipOffset` (not
// 0) when it reaches too far right. Answers the frame x.
std::int32_t ItemText_BuildMatrixText(std::int32_t anchorX, std::int32_t anchorY, std::int32_t flipOffset,
                                      std::int32_t anchorHeight, std::int32_t formationCode, char* destination);
// The formation tooltip (kind 10, dark tinted style).
void ItemText_ShowMatrixTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t flipOffset,
                            std::int32_t anchorHeight, std::int32_t formationCode);
// The soldier AI mode 0..5 tooltip (kind 11): its Ctrl key and explanation as a footer.
void ItemText_ShowAiModeTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t flipOffset,
                            std::int32_t anchorHeight, std::int32_t aiMode);

// The tooltip of general `generalCode` (kind 14): its name, and its set bonus when owned.
// `appendFlag` must be 0 here.
void ItemText_ShowGeneralTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                             std::int32_t generalCode, std::int32_t appendFlag);
// Append form (`appendFlag` 1): the general's set bonus at the end of `destination`, whether
// owned or not, with the "owned" line first when it is.
void ItemText_ShowGeneralTip(std::int32_t anchorX, std::int32_t anchorY, char* destination, std::int32_t generalCode,
                             std::int32_t appendFlag);

// The equipment-book entry of a group at a rank (0 means 1) and type (0 any): the bonus of the
// title it activates (kind 15).
void ItemText_ShowEquipBookTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                               std::int32_t group, std::int32_t rank, std::int32_t type);
// The achievements of a type (9999: the overview text), each with the bonus it adds (kind 15).
void ItemText_ShowEquipBookSetTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                                  std::int32_t achievementType);
