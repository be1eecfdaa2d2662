// The recipe lookup until the recipe reader lands: no recipe is known.

#include "client/tables/composite_table.h"

const CompositeRecord* Tbl_GetCompositeRecord(std::int32_t) { return nullptr; }
