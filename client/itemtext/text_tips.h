#pragma once
// Three services around the shared tooltip: a tip showing a caller's free text, wrapped (kind
// 6, keyed by the text's address and the anchor); a tip with a caller's title and body whose
// frame sits with its top-left corner on a fixed point (kind 13); and the hover text of a party
// member (name, leader and designated-member tags, job, where the member is). Main thread only.

#include <cstddef>
#include <cstdint>

struct GameState;

// Kind 6: rebuilt only when the text's address or the anchor changes, wrapped to lines of 32
// bytes over at most 5 balanced lines (960 bytes at most); drawn in style 1 on every call.
void ItemText_ShowTextTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight, const char* text);
// Kind 13: nothing without title and body; a title of 64 bytes or more is not shown; an empty
// body keeps the frame placed last. Drawn in style 0 on every call.
void ItemText_ShowTitledTip(std::int32_t anchorX, std::int32_t anchorY, std::int32_t anchorHeight,
                            std::uintptr_t key1, std::uintptr_t key2, const char* title, const char* body);
// The hover text of party member slot 0..9 (its 28-byte entry) into `destination` of `size`
// bytes (always terminated).
void ItemText_BuildMemberText(char* destination, const std::uint8_t* member, const GameState* gs, std::int32_t slot,
                              std::size_t size);

// Where the party block keeps what the member text reads (byte offsets in the game state).
namespace party_block {
inline constexpr std::size_t kPositions = 115422;  // 10 x (i32 x, i32 y); x 600000 unknown
inline constexpr std::size_t kStages = 115502;     // 10 x i32 stage code
inline constexpr std::size_t kStates = 115582;     // 10 x u8
inline constexpr std::size_t kLeader = 115592;     // u32 leader's id
inline constexpr std::size_t kDesignee = 115611;   // u32 designated member's id
inline constexpr std::int32_t kUnknownX = 600000;
}  // namespace party_block
