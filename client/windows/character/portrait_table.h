#pragma once
// The portrait service's table and the helpers its files share (portraits.cpp and the link seam
// portrait_seam.cpp); nothing outside the portrait service includes this. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "client/windows/character/portraits.h"
#include "engine/draw/draw_command.h"

struct PortraitSlot {
  std::int32_t characterId = 0;
  std::uint32_t stamp = 0;
  std::uint8_t layout = 0;  // 1: the custom picture is in 5-5-5, else 5-6-5
  std::int32_t builtinShape = 0;
  std::uint8_t serverFolder = 0;
  std::unique_ptr<std::uint8_t[]> canvas;  // a 50x60 shape canvas, or null
  std::uint16_t keep = 0;
  std::uint16_t flags = 0;  // bit 0: asked from the server, not answered yet
  char name[15] = {};
};

namespace portrait_detail {

struct FaceTable {
  std::vector<PortraitSlot> slots;
  std::int32_t hint = 0;
  DrawCommand draw;
  PortraitHandle lastDrawn = 0;
  std::int32_t lastDrawnId = 0;
};
extern FaceTable g_faces;

struct RecordFields {
  std::int32_t id = 0, characterClass = 0, sex = 0, npcFace = 0;
  std::uint32_t stamp = 0;
  const char* name = nullptr;
};
RecordFields ReadRecord(const void* record);
PortraitSlot* Resolve(PortraitHandle h);
PortraitSlot* Resolve(const PortraitSlot* value);
PortraitSlot* ToCaller(std::size_t index);
// Takes the slot at the free-slot hint (null when none can be had) and moves the hint on.
PortraitSlot* Allocate(std::size_t* index);
void LowerHint(std::size_t index);
std::uint16_t* CanvasPixels(PortraitSlot& s);
std::uint8_t DisplayLayout();
void To555(std::uint16_t* p);
void To565(std::uint16_t* p);
void CopyName(char* out, const char* name);
std::uint8_t ServerFolder(std::int32_t serverId);
// A new slot for the record's character with its server folder and name, nothing else yet
// (null when no slot can be had); `handle` gets the caller's value of it.
PortraitSlot* StartSlot(std::int32_t serverId, const RecordFields& f, PortraitSlot** handle);
// Reads the cache file of the slot's stamp into the slot, else asks the server.
void LoadCustom(PortraitSlot* slot, PortraitSlot* handle);

}  // namespace portrait_detail
