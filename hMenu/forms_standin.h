#pragma once
// Least stand-in of the form toolkit's calls from the menu framework until the forms land.

#include <cstdint>

// Stand-in only: how many bank-store-closed notices were sent.
std::int32_t Form_StandinBankStoreCloseCount();
