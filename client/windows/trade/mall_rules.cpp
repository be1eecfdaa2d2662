// The item mall's rules apart from its window: the catalogue by tab and category, the pages,
// the wish lists, the lot limit, the requests and the quota message (see mall_state.h).

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/net/dispatch.h"
#include "client/net/wrong_length.h"
#include "client/tables/set_tables.h"
#include "client/windows/trade/mall_state.h"
#include "client/windows/trade/trade_kit.h"
#include "client/tables/safe_format.h"
#include "client/world/world_requests.h"

namespace {

// Turns the shop tables and wish lists into rows of entry codes, builds and sends the mall's
// requests, and spreads the server's quotas over the entries. The mode picks the table through
// Win_Mall_Entry, 1 for the score shop and 0 for the item shop; the row and wish functions take it
// as an argument, while MsgMallQuotas reads the stored one. Win_Mall_BuildRows and
// Win_Mall_PageCount belong together: the first pads longer lists to whole pages, so the second
// can divide without rounding up.
struct MallRulesModule {
  std::int32_t mode = 0;
  std::int32_t scores[2] = {};
};
MallRulesModule g_mallRules;

// Per tab type, the category value and label text of each of the seven category buttons.
struct MallCategory {
  std::int32_t value;
  std::int32_t label;
};
// The first index is the tab type. Places not filled in are zero, which means no button there, and
// 100 stands for every category of the tab.
constexpr MallCategory kMallCategories[8][7] = {
    {},
    {},
    {{100, 21257}, {1, 21243}, {2, 21244}, {3, 21245}},
    {{100, 21257}, {6, 21248}, {5, 21247}, {4, 21246}},
    {{100, 21257}, {7, 21249}, {8, 21250}, {9, 21251}, {10, 21252}, {11, 21253}, {12, 21254}},
    {{100, 21257}, {13, 21258}, {15, 21256}, {16, 21259}, {17, 21260}},
    {},
    {},
};
constexpr std::int32_t kMallLastCode = 5000, kMallTopCategory = 18, kMallEveryCategory = 100;
constexpr std::size_t kQuotaCountAt = 4, kQuotaFirstAt = 6, kQuotaPairBytes = 8;

// Tab 1 has no buttons and holds category 18 alone; the other tabs hold the categories their
// buttons name. Type is used as an index unchecked, so it must be 0 to 7; Win_Mall_BuildRows
// passes only 1 to 5.
bool MallTabHolds(std::int32_t type, std::int32_t category) {
  if (type == 1) return category == kMallTopCategory;
  for (const MallCategory& c : kMallCategories[type])
    if (c.value != 0 && c.value != kMallEveryCategory && c.value == category) return true;
  return false;
}

}  // namespace

std::int32_t Win_Mall_Mode() { return g_mallRules.mode; }
// Anything but 1 is stored as 0, so the mode is one of two values.
void Win_Mall_SetMode(std::int32_t mode) { g_mallRules.mode = mode == 1 ? 1 : 0; }
const ModeShopRecord* Win_Mall_Entry(std::int32_t mode, std::int32_t code) {
  return mode == 1 ? Tbl_GetScoreShopRecord(code) : Tbl_GetItemShopRecord(code);
}
// Only 2 picks the second balance; every other value answers the first.
std::int32_t Win_Mall_ScoreBalance(std::int32_t which) { return g_mallRules.scores[which == 2 ? 1 : 0]; }
void Win_Mall_SetScoreBalances(std::int32_t first, std::int32_t second) {
  g_mallRules.scores[0] = first;
  g_mallRules.scores[1] = second;
}

std::int32_t Win_Mall_CategoryValue(std::int32_t type, std::int32_t index) {
  return type >= 0 && type < 8 && index >= 0 && index < 7 ? kMallCategories[type][index].value : 0;
}
std::int32_t Win_Mall_CategoryLabel(std::int32_t type, std::int32_t index) {
  return type >= 0 && type < 8 && index >= 0 && index < 7 ? kMallCategories[type][index].label : 0;
}

// Writes at most capacity codes and answers how many were written. Tab 6 lists the mode's wishes
// in their kept order, tabs 1 to 5 the shop entries in code order, and another type gives no rows.
std::int32_t Win_Mall_BuildRows(std::int32_t mode, std::int32_t type, std::int32_t value, std::int32_t* rows,
                                std::int32_t capacity) {
  std::int32_t n = 0;
  // Counts on past the capacity without writing, which keeps the padding below working on the full
  // length; the answer is cut to the capacity at the end.
  const auto put = [&](std::int32_t code) {
    if (n < capacity) rows[n] = code;
    ++n;
  };
  if (type == 6) {
    const std::uint32_t* wishes = Win_Mall_WishList(mode);
    for (std::int32_t i = 0; i < kMallWishSlots; ++i)
      if (wishes[i] != 0) put(static_cast<std::int32_t>(wishes[i]));
  } else if (type >= 1 && type <= 5) {
    for (std::int32_t code = 1; code <= kMallLastCode; ++code) {
      const ModeShopRecord* r = Win_Mall_Entry(mode, code);
      if (r == nullptr || !MallTabHolds(type, r->type)) continue;
      // A value of 0 or 100 shows the whole tab.
      if (value != 0 && value != kMallEveryCategory && r->type != value) continue;
      put(code);
    }
  }
  // A list of at least one page is filled up with zero codes to a page's end: one page and one row
  // becomes two full pages. A shorter list is left as it is, and Win_Mall_PageCount counts it as
  // one page.
  if (n >= kMallRowsPerPage)
    while (n % kMallRowsPerPage != 0) put(0);
  return std::min(n, capacity);
}

std::int32_t Win_Mall_PageCount(std::int32_t rows) {
  if (rows <= 0) return 0;
  return rows < kMallRowsPerPage ? 1 : rows / kMallRowsPerPage;
}

// Answers the text id of the outcome: 20856 already listed, 20857 added, 20855 full. Stopping at
// the first free place is enough to find duplicates only because the list has no gaps, which
// Win_Mall_WishRemoveAt preserves.
std::int32_t Win_Mall_WishAdd(std::int32_t mode, std::uint32_t code) {
  std::uint32_t* wishes = Win_Mall_WishList(mode);
  for (std::int32_t i = 0; i < kMallWishSlots; ++i) {
    if (wishes[i] == code) return 20856;
    if (wishes[i] == 0) {
      wishes[i] = code;
      return 20857;
    }
  }
  return 20855;
}

void Win_Mall_WishRemoveAt(std::int32_t mode, std::int32_t index) {
  std::uint32_t* wishes = Win_Mall_WishList(mode);
  if (index < 0 || index >= kMallWishSlots) return;
  // Moves the later wishes down one place, then clears the last, which would otherwise stay behind
  // as a double.
  std::memmove(wishes + index, wishes + index + 1, sizeof(std::uint32_t) * static_cast<std::size_t>(kMallWishSlots - index - 1));
  wishes[kMallWishSlots - 1] = 0;
}

// Answers -1 when the lots fit, else the largest number of lots that does; 0 means not even one
// fits. An item number below 1 counts as 1, which also avoids dividing by zero, and the product is
// taken in 64 bits so large counts cannot overflow.
std::int32_t Win_Mall_LotLimit(std::int32_t itemNumber, std::int32_t lots) {
  const std::int32_t per = std::max(1, itemNumber);
  if (static_cast<std::int64_t>(per) * lots <= kMallLotLimit) return -1;
  return kMallLotLimit / per;
}

MsgMallBuyRequest Win_Mall_MakeBuyRequest(std::int32_t mode, const ModeShopRecord& record, const char* recipient,
                                          std::uint16_t quantity) {
  MsgMallBuyRequest m{};
  // In mode 1 the recipient is ignored: the name's first byte stays 0 and two fixed bytes follow
  // it.
  if (mode == 1) {
    m.name[1] = 0x23;
    m.name[2] = 0x73;
  } else if (recipient != nullptr) {
    // Leaves at least one byte of the cleared name as its terminator and does not split a two-byte
    // character.
    const std::size_t n = Text_Big5Prefix(recipient, std::min<std::size_t>(std::strlen(recipient), sizeof m.name - 1));
    std::memcpy(m.name, recipient, n);
  }
  m.entry = record.code;
  m.item = record.itemId;
  m.quantity = quantity;
  m.price = static_cast<std::uint32_t>(record.cost);
  return m;
}

std::int32_t Win_Mall_SendBuyRequest(const MsgMallBuyRequest& request) {
  return World_SendRequestSerial(Net_NextSerial(), kMsgMallBuy, &request, sizeof request, 0);
}
std::int32_t Win_Mall_SendStorageTake(std::uint32_t storageId, std::int32_t bagSlot) {
  const MsgMallStorageTake m{storageId, static_cast<std::uint32_t>(bagSlot)};
  return World_SendRequestSerial(Net_NextSerial(), kMsgMallStorageTake, &m, sizeof m, 0);
}
// The caller chooses the message code; the body is four zero bytes.
std::int32_t Win_Mall_SendOpen(std::int32_t code) {
  const std::uint32_t zero = 0;
  return World_SendRequestSerial(Net_NextSerial(), code, &zero, sizeof zero, 0);
}

int MsgMallQuotas(const std::uint8_t* payload, int length, int, const MessageHeader*) {
  if (!Net_LengthFits(payload, length, kQuotaFirstAt, false)) return 0;
  std::uint16_t count = 0;
  std::memcpy(&count, payload + kQuotaCountAt, 2);
  // Dividing the remaining bytes gives the number of whole pairs present: a length of 22 leaves 16
  // bytes, so a count above 2 is refused. This check must come before the loop, which reads the
  // payload by count alone.
  if (count > (static_cast<std::size_t>(length) - kQuotaFirstAt) / kQuotaPairBytes) {
    Net_ReportBadField("mall quota count", count);
    return 0;
  }
  // The first pair naming an entry wins; entries no pair names lose their quota.
  std::vector<std::int32_t> quotas(kMallLastCode + 1, -1);
  // Kept apart from the quotas because a pair may itself carry -1, so that value cannot show
  // whether an entry was already named.
  std::vector<bool> named(kMallLastCode + 1, false);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* pair = payload + kQuotaFirstAt + i * kQuotaPairBytes;
    std::uint32_t entry = 0;
    std::int32_t quota = 0;
    std::memcpy(&entry, pair, 4);
    std::memcpy(&quota, pair + 4, 4);
    // The range test has to stand before named[entry], as the entry comes from the message and is
    // used as an index.
    if (entry == 0 || entry > static_cast<std::uint32_t>(kMallLastCode) || named[entry]) continue;
    named[entry] = true;
    quotas[entry] = quota;
  }
  // The quotas go to the table of the mode set when the message arrives; the other table is not
  // touched.
  const bool score = Win_Mall_Mode() == 1;
  for (std::int32_t code = 1; code <= kMallLastCode; ++code)
    if (Win_Mall_Entry(score ? 1 : 0, code) != nullptr) Tbl_SetModeShopQuota(score, code, quotas[static_cast<std::size_t>(code)]);
  return 0;
}
