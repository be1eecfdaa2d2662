#pragma once
// Ground projection: a repeating ground texture receding toward a horizon, pictures lying
// flat on it (decals and shade-map lights), and the projection of world positions (x, depth
// growing toward the viewer) to the screen and of screen rows back to the ground.
//
// The world scene owns a ViewRecord and rebuilds the per-row depth table whenever the view
// changes (Gfx_BuildDepthTable); the perspective division is done there, once per row. Ground
// entries (draw flag 0x4000) and shade spans (0x40000) are then cut into row spans through the
// table by Gfx_ProjectSpans. A draw entry names its view by a handle in its auxiliary word
// (Gfx_RegisterViewRecord); an entry whose word names no view uses the view of the table.
//
// Positions off the table come back as -30000, scales as -1. Main thread only.

#include <cstdint>

#include "engine/draw/draw_command.h"

// The view, owned and filled by the world scene. The engine reads these words.
struct ViewRecord {
  int32_t eye = 0;          // E: depth units between the eye and the projection plane
  int32_t cameraX = 0;      // world x at the centre column
  int32_t cameraDepth = 0;  // world depth at the reference row
  int32_t cameraHeight = 0; // H: rows between the horizon and the reference row; 0 = no ground
  int32_t centreColumn = 0;
  int32_t referenceRow = 0;  // the horizon is row referenceRow - H
  int32_t leftColumn = 0;    // ground area, end column and end row exclusive
  int32_t firstRow = 0;
  int32_t rightColumn = 0;
  int32_t endRow = 0;        // the depth table has endRow + 1 entries
  const uint16_t* texture = nullptr;  // repeating ground picture, 16-bit pixels
  int32_t textureWidth = 0;
  int32_t textureHeight = 0;
  bool operator==(const ViewRecord&) const = default;
};

// One row of the depth table (16.16): scale of the ground at the row and its inverse.
struct DepthRow {
  int32_t scale;
  int32_t inverse;
};

inline constexpr int32_t kGroundOff = -30000;
inline constexpr int32_t kGroundMaxRows = 8192;  // end rows beyond this are refused
inline constexpr int32_t kViewRecordSlots = 16;

// Rebuilds the table for view->endRow + 1 entries (reallocated only when the count changes)
// and remembers the view. A view with negative or oversized rows empties the table.
void Gfx_BuildDepthTable(const ViewRecord* view);
const DepthRow* Gfx_GetDepthTable(int32_t* count);
void Gfx_FreeDepthTable();

// Handle (1..kViewRecordSlots) that draw entries carry in their auxiliary word; 0 when full.
uint32_t Gfx_RegisterViewRecord(const ViewRecord* view);
void Gfx_UnregisterViewRecord(uint32_t handle);
const ViewRecord* Gfx_ViewRecordOf(uint32_t handle);

int32_t Gfx_ProjectScale(int32_t ignored, int32_t depth, const ViewRecord* view);
int32_t Gfx_ProjectPoint(int32_t x, int32_t depth, int32_t height, int32_t scale, int32_t out[2],
                         const ViewRecord* view);
void Gfx_ProjectRow(int32_t screenX, int32_t row, int32_t out[2], const ViewRecord* view);
int32_t Gfx_RowScale(int32_t ignored, int32_t row);
int32_t Gfx_ScaleAtPoint(int32_t x, int32_t depth, const ViewRecord* view);

// Cuts a ground entry (or, with flag 0x2000, a decal) into row spans: list B for shade spans
// (flag 0x40000), list A otherwise. Declared with the span generators in draw.h too.
void Gfx_ProjectSpans(const DrawListEntry* e, uint32_t flags);
void Gfx_ProjectDecalSpans(const DrawListEntry* e, uint32_t flags);
