#pragma once
// Cooldowns of the player's own items and magics: a cooldown belongs to a group (the
// `cd_group` / `cd_tick` pairs of the item and magic records, one pair for ordinary maps and
// one for war maps); starting one blocks every item and magic of that group until it has run
// out. Entries live in the client's one cooldown store (App_GetCooldownMap) by object id and
// group; times are Plat_GetTicks milliseconds and survive the tick count's wrap. Main thread
// only.

#include <cstdint>

// Sets the entry of (object, group), replacing what was there.
void Tbl_StoreCooldown(std::int32_t objectId, std::int32_t group, std::uint32_t length, std::uint32_t start);
// The server's running cooldown: nothing for remaining 0 or at least length; else an entry
// whose elapsed time at `now` is length - remaining.
void Tbl_SetCooldown(std::int32_t objectId, std::int32_t group, std::uint32_t remaining, std::uint32_t length,
                     std::uint32_t now);
// 0 without an entry; the entry's length while it runs; an entry that ran out is removed (0).
std::uint32_t Tbl_TestCooldown(std::int32_t objectId, std::int32_t group, std::uint32_t now);
// -1 without an entry, for one that ran out (removed) or for steps <= 1; else the step 0..steps-1.
std::int32_t Tbl_GetCooldownShadeStep(std::int32_t objectId, std::int32_t group, std::uint32_t now,
                                      std::int32_t steps);
// With a start flag: starts the magic's (item's) group cooldown for the player's own id and
// answers 0. Without: non-zero while that group's cooldown runs. Other ids, magics and items
// without a length or group answer 0.
std::int32_t Tbl_UseMagicCooldown(std::int32_t magic, std::int32_t objectId, std::int32_t start);
std::int32_t Tbl_UseItemCooldown(std::int32_t item, std::int32_t objectId, std::int32_t start);

// The shade's 72 steps are the shapes from "Shape\Menu\Sys\cool_0001.SHP" on (the boot finds
// it among its system shapes).
inline constexpr std::int32_t kCooldownShadeSteps = 72;
// The step of the player's own cooldown for an icon (item: isMagic 0; magic: 1) at `now`: -1
// when nothing runs (an item that casts a magic of type bits 0x20004000 shows none), else 0
// (just started) .. 71.
std::int32_t Tbl_GetCooldownShadeFor(std::int32_t isMagic, std::int32_t code, std::uint32_t now);
// Queues the shade over the icon at (x, y) on `plane` while a cooldown of the code's group runs.
void Tbl_DrawCooldownShade(std::int32_t isMagic, std::int32_t code, std::int32_t x, std::int32_t y,
                           std::int32_t plane);
