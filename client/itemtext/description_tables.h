#pragma once
// The record tables of bonus pairs the descriptions read (sets and set effects, general sets,
// extras, blessings, the equipment book) and the small rules on enhancement numbers, from one
// place.

#include "client/tables/card_table.h"
#include "client/tables/equip_book_tables.h"
#include "client/tables/gate_tables.h"
#include "client/tables/set_tables.h"
#include "client/tables/small_rules.h"
