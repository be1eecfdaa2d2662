#pragma once
// The item key form (menu 21): the player enters the item key, or changes it, by clicking the
// ten picture tiles the server sends (4173, an 8001-byte block: the mode byte, then ten 20 x 20
// RGB565 tiles shown doubled). The left page enters the key, the right page changes it (old key,
// new key, new key again, a row chosen by its label or field). Each clicked tile shows as one
// "*": the key itself is never drawn, logged or kept after the form. Submit sends 3239 (43
// bytes: mode, first key, 0, second key, 0; a key byte is tile + 1) once the key holds no tile
// or at least four and the new keys agree; the tabs ask the server for the tiles of their mode
// (3240). A 4173 of another length is dropped with a log line.
//
// The form listens to 4173 (listener 1) while it lives. In the world Alt+K toggles it (the
// world's hot keys). Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kItemKeyTiles = 10;
inline constexpr std::size_t kItemKeyLength = 20;
inline constexpr std::size_t kItemKeyBlockBytes = 8001;
inline constexpr std::size_t kItemKeySetBytes = 43;

// A key sequence: tile indexes 0..9 from the front, -1 empty.
using ItemKeySequence = std::array<std::int32_t, kItemKeyLength>;

// 3239's payload of a mode and its two keys (mode 0: the second key empty).
std::array<std::uint8_t, kItemKeySetBytes> ItemKey_BuildSet(std::int32_t mode, const ItemKeySequence& first,
                                                             const ItemKeySequence& second);
// How many tiles a sequence holds.
std::int32_t ItemKey_Count(const ItemKeySequence& key);

// Open function of menu 21 (argument: an 8001-byte picture block, or null to ask the server).
void* Form_OpenItemKey(void* argument);
void Form_RegisterItemKeyWindows();
