#pragma once
// The bank window (menu 72, toggled by the world's Ctrl+Q): the 208 bank records of the game
// state as a scrolling 8 x 4 grid of icons with tooltips over the own character's list size
// (200 when its byte is 0, never more rows than the bank holds). It only shows: deposits and
// withdrawals go through the bank store (menu 17). With it, the handlers of the whole bank block
// (4203) and of the single-slot update that carries the bank money (4079).
//
// The Alt-key symbol grid (menu 19, Alt+N): the player binds one of 35 symbols (emotes) to each
// of the eight Alt-key slots by drag and drop; every change sends the whole table (3112) and
// the server's copy (4097) replaces the own. Main thread only.

#include <cstdint>

struct MessageHeader;

inline constexpr std::int32_t kBankRecords = 208;
inline constexpr std::int32_t kMsgStoreDataUpdate = 4203, kMsgItemSlotUpdate = 4079;
inline constexpr std::int32_t kMsgHotKeyGridSet = 3112, kMsgAltKeyTable = 4097;
inline constexpr std::int32_t MenuId_KeyGrid = 19;
inline constexpr std::int32_t kAltKeySymbols = 35, kAltKeySlots = 8;

void* Win_Bank_Open(void* arg);
// Rows of the bank grid: the list size clamped to the bank's records.
std::int32_t Win_Bank_Rows();
int MsgStoreDataUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
int MsgItemSlotUpdate(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);

void* Win_AltKey_Open(void* arg);
// The shape of symbol 1..35 ("Shape\Menu\Sym\Sym001.shp" on), else 0.
std::int32_t Win_AltKey_SymbolShape(std::int32_t symbol);
int MsgAltKeyTable(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
