#pragma once
// How the description tests fill the bonus tables, the card table and the owned generals: one
// place, so that the tests follow when the tables' own ways of taking records change.

#include <cstdint>

#include "client/itemtext/description_state.h"
#include "client/itemtext/description_tables.h"
#include "client/tables/card_table.h"

namespace itemtest {

inline void ClearBonusTables() {
  Tbl_StandinClearEffectTables();
  for (std::int32_t i = 0; i < 800; ++i) State_GetOwnedGeneralBits()[i] = 0;
}
inline void PutSetItem(const SetItemRecord& r) { Tbl_StandinPutSetItem(r); }
inline void PutSetEffect(const SetEffectRecord& r) { Tbl_StandinPutSetEffect(r); }
inline void PutGeneralSet(const GeneralSetRecord& r) { Tbl_StandinPutSetGeneralSet(r); }
inline void PutExtra(const ExtraRecord& r) { Tbl_StandinPutExtra(r); }
inline void PutBless(const BlessRecord& r) { Tbl_StandinPutBless(r); }
inline void PutEquipBook(const EquipBookRecord& r) { Tbl_StandinPutEquipBook(r); }
inline void PutEquipBookAchieve(const EquipBookAchieveRecord& r) { Tbl_StandinPutEquipBookAchieve(r); }
inline void PutEquipBookActive(const EquipBookActiveRecord& r) { Tbl_StandinPutEquipBookActive(r); }
inline void PutCard(const CardCollectionRecord& r) { Tbl_StandinPutCard(&r); }
inline void OwnGeneral(std::int32_t code) {
  const auto n = static_cast<std::uint32_t>(code - 1);
  State_GetOwnedGeneralBits()[n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
}

}  // namespace itemtest
