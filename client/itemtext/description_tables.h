#pragma once
// The record tables of bonus pairs the descriptions read (sets and set effects, general sets,
// extras, blessings, the equipment book) and the two small rules on enhancement numbers, from
// one place.

#include "client/tables/effect_tables_standin.h"
