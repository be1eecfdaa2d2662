#pragma once
// How the description tests fill the bonus tables, the card table and the owned generals: one
// place, so that the tests follow when the tables' own ways of taking records change.

#include <cstdint>

#include "client/itemtext/description_state.h"
#include "client/itemtext/description_tables.h"
#include "client/tables/card_table.h"

namespace itemtest {

inline void ClearBonusTables() {
  Tbl_ClearSetTables();
  Tbl_ClearGateTables();
  Tbl_ClearEquipBookTables();
  for (std::int32_t i = 0; i < 800; ++i) State_GetOwnedGeneralBits()[i] = 0;
}
inline void PutSetItem(const SetItemRecord& r) { Tbl_PutSetItemRecord(r); }
inline void PutSetEffect(const SetEffectRecord& r) { Tbl_PutSetEffectRecord(r); }
inline void PutGeneralSet(const GeneralSetRecord& r) { Tbl_PutGeneralSetRecord(r); }
inline void PutExtra(const ExtraRecord& r) { Tbl_PutExtraRecord(r); }
inline void PutBless(const BlessRecord& r) { Tbl_PutBlessRecord(r); }
inline void PutEquipBook(const EquipBookRecord& r) { Tbl_PutEquipBookRecord(r); }
inline void PutEquipBookAchieve(const EquipBookAchieveRecord& r) { Tbl_PutEquipBookAchieveRecord(r); }
inline void PutEquipBookActive(const EquipBookActiveRecord& r) { Tbl_PutEquipBookActiveRecord(r); }
inline void PutCard(const CardCollectionRecord& r) { Tbl_PutCard(&r); }
inline void OwnGeneral(std::int32_t code) {
  const auto n = static_cast<std::uint32_t>(code - 1);
  State_GetOwnedGeneralBits()[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
}

}  // namespace itemtest
