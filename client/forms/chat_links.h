#pragma once
// Chat item links: an item dragged with the left Shift key held becomes a link in the chat input
// ("<<<" name ">>>", the pending link); a line that is exactly that link goes out as the item's
// 138-byte record behind the bytes 0x00 0x0A (the link form of a text field), and every
// receiver keeps the record in a ring of 1024 and rewrites the field as "<<<[slot]name>>>".
// The chat shows a link without its slot, and hovering it shows the item's tooltip.
//
// The ring, its counter and the pending link live for the whole process. Texts passed in are
// NUL-terminated; the results are cut to their buffers (the display text to 256 bytes, the
// pending link text to 92) on character boundaries. Main thread only.

#include <cstdint>

#include "client/tables/game_state.h"

inline constexpr std::int32_t kItemLinkRingSize = 1024;
inline constexpr std::int32_t kItemLinkFieldBytes = 2 + 138;
inline constexpr std::int32_t kItemLinkDisplayBytes = 256;
inline constexpr std::int32_t kItemLinkPendingBytes = 92;

// `field` of `size` bytes in the link form: stores the record in the next ring slot and
// rewrites the field (within `size`) as the link text of that slot. 0, changing nothing, when
// the field is shorter than the link form or not in it; 0 as well (the slot used all the same)
// when the item has no record or no name; else 1.
std::int32_t Form_EncodeItemLink(char* field, std::int32_t size);
// The text with the slot of its first link left out ("...<<<name>>>..."), in a buffer valid until
// the next call; the text itself when it holds no complete link.
const char* Form_ItemLinkDisplayText(const char* text);
// 1 when the text holds ":<<<[" and a later ">>>".
std::int32_t Form_HasItemLink(const char* text);
// The ring entry of a text starting "<<<[n]...>>>", or the pending record when the whole text
// is the pending link (letter case aside); null otherwise.
const CarriedItem* Form_ResolveItemLink(const char* text);
// The ring entry of a slot; null for 1024 and above.
const CarriedItem* Form_ItemLinkRecord(std::uint32_t slot);
// The pending record when the text starts with "<<<" and is the pending link text (letter case
// aside); null otherwise. The chat input sends such a line in the link form.
const CarriedItem* Form_GetPendingItemLink(const char* text);
// The pending link text ("" when none).
const char* Form_PendingItemLinkText();
// Shows the tooltip of the first ":<<<" link of the text beside (x, y) when it names a ring entry.
void Form_ItemLinkTooltip(std::int32_t x, std::int32_t y, const char* text);
// The drag-start hook: with the left Shift key down and an item taken from the equipment, the
// bag, the bank or the army store, the item becomes the pending link and the chat input shows
// it (behind a whisper's name); the drag ends. Any other source empties the input and the drag
// goes on.
void Form_LinkDraggedItem();
// Tests: the ring, counter and pending link back to their start.
void Form_ResetItemLinks();
