#pragma once
// The alchemy form (menu 93) and its recipe browser. At a crafting NPC's entrance the player
// opens the bag and the alchemy form together; six tabs offer six modes: raise two equal items
// one enhancement level (1), extract materials (2), enhance with an adjustable material count
// (3), dismantle (4), make a product from the recipe book (5, with the recipe browser beside the
// form: class, type, recipe) and dismantle a battle-skill item (6). Items are dropped in from
// the bag; prices, level ranges and rates come from the alchemy tables (alchemy_data.h). The
// start button sends 3280 {mode, first, second, 0} (mode 6: 3311 kind 5); the answer on 3280 is
// shown one second later with its sounds and effects.
//
// The recipe target (the alchemy form the browser's choice goes to) is forgotten when that form
// is released. The pending result is process-wide; a new form's first showing clears it.
// Main thread only.

#include <array>
#include <cstdint>

#include "client/forms/alchemy_data.h"

struct MessageHeader;
class hForm;

inline constexpr std::int32_t kMsgAlchemyRequest = 3280;

// The pending result of 3280: shown once the deadline has passed.
struct AlchemyPendingResult {
  std::uint32_t deadline = 0;
  std::uint32_t kind = 0;  // the mode the answer is for
  std::uint16_t item = 0;
  std::uint16_t count = 0;
  std::uint32_t unused = 0;
  std::int32_t error = 0;
  bool pending = false;
};

// The 16 bytes of 3280 {mode, first, second, 0}.
std::array<std::uint8_t, 16> Alchemy_EncodeRequest(std::uint32_t mode, std::uint32_t first, std::uint32_t second);
// Handler of 3280: keeps the answer for one second; a payload shorter than 16 bytes is ignored
// with a log line.
int Form_OnAlchemyResult(const std::uint8_t* payload, int length, int connectionId, const MessageHeader* header);
const AlchemyPendingResult& Alchemy_PendingResult();

// Open function of menu 93: reads the tables when the loaded flag is clear, then builds the form.
void* Form_OpenAlchemy(void* argument);
void Form_RegisterAlchemyWindows();

// The alchemy form that takes the browser's choices (null when none).
hForm* Alchemy_RecipeTarget();

// ---- between the form and its browser ----
class hFormMenuCombo;
// Makes the browser's window at (x, y) (screen position) on the form's background; null when
// the pool is full. owner hears kFormChildReleased when the browser goes.
hFormMenuCombo* Alchemy_CreateBrowser(hForm* owner, std::int32_t x, std::int32_t y);
// Moves the browser (and its buttons back into sight) to (x, y), or out of sight.
void Alchemy_PlaceBrowser(hFormMenuCombo* browser, std::int32_t x, std::int32_t y);
void Alchemy_HideBrowser(hFormMenuCombo* browser);
// The owner closes: the browser forgets it and is released.
void Alchemy_ReleaseBrowser(hFormMenuCombo* browser);
