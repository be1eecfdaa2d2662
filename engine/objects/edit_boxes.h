#pragma once
// Edit boxes: single-line text controls over a buffer the window owns. The text is a
// zero-terminated Big5 string; a byte of 129 or more starts a double-byte character whose
// second byte follows, and every operation keeps those pairs whole. Positions and lengths
// count bytes, and the visible width counts byte columns (a double-byte character takes two).
// The box keeps a caret (column relative to the scroll start), the scroll start, the visible
// width, the maximum length and a blink counter; the window kit draws it from
// Obj_GetEditVisibleText and the caret. Main thread only; nothing here allocates.

#include <cstddef>
#include <cstdint>

#include "engine/objects/scene_object.h"

// ---- text helpers (also used for names and file names) ----
int32_t Obj_IsLeadByte(const char* text, int32_t pos);
// 0 for n <= 0; n when a character ends at n; a double-byte character across n gives its
// start (up = 0) or its end (up = 1); the text length when the text ends first.
int32_t Obj_CutDbcs(const char* text, int32_t n, int32_t up);
// Ends the text at n at most, dropping a lead byte left without its second byte. Answers the
// last character byte seen (0 when the text ended before n).
int32_t Obj_FixDbcsEnd(char* buffer, int32_t n);
// Flags bit 0 cuts trailing blanks, bit 1 removes leading ones, a negative value also turns
// | > < " ? * : / \ into underscores. Answers the new length.
int32_t Obj_TrimText(char* buffer, int32_t flags);
// A name may not hold ASCII punctuation, DEL, or a two-byte character the name font cannot draw.
int32_t Obj_HasForbiddenNameChar(const char* text);
// Whether the name font lacks the glyph of a two-byte character (lead byte in the high byte):
// the client's text layer installs it at start-up. Until then every two-byte character counts as
// missing, as the text layer itself answers before its fonts are loaded.
void Obj_SetGlyphCheck(int (*missing)(uint32_t character));
// Where a paste (Ctrl+V in a box) reads its Big5 text, null for none: the client's clipboard
// service, installed at start-up (argument 1: paste whatever the keys). Until then the desktop's
// clipboard is read directly.
void Obj_SetClipboardReader(const char* (*paste)(int32_t always));
void Obj_MaskText(char* text);

// Inserts a character at pos: a byte below 129, or a double-byte character packed as
// lead | second << 8. Flags bit 0: insert (1) or overwrite (0); negative: a full buffer drops
// its end instead of refusing. Single bytes answer the byte, or -1 when refused; double-byte
// characters answer 0, or their second byte when refused; a lone lead byte answers -1.
int32_t Obj_InsertChar(char* text, int32_t code, int32_t pos, int32_t max, int32_t flags);
// Caret moves over whole characters, scrolling the visible window; 0 when nothing can move.
int32_t Obj_CaretRight(const char* text, int32_t* start, int32_t* caret, int32_t width, int32_t max);
int32_t Obj_CaretLeft(const char* text, int32_t* start, int32_t* caret, int32_t width);

// ---- the box ----
void Obj_InitEditBox(SceneObject* obj, int32_t ownerId, int32_t width, int32_t maxLength, char* buffer,
                     int32_t focus);
void Obj_SetEditBuffer(SceneObject* obj, char* buffer);
int32_t Obj_SetEditText(SceneObject* obj, const char* text);
void Obj_SetEditFocus(SceneObject* obj, int32_t on);
int32_t Obj_EditHasFocus(SceneObject* obj);
void Obj_GetImePosition(int32_t* x, int32_t* y);
void Obj_ResetCaret(SceneObject* obj);
int32_t Obj_SetEditCaret(SceneObject* obj, int32_t column);
int32_t Obj_GetEditCaret(SceneObject* obj, int32_t* caret, int32_t* selectionEnd);
// Copies the visible part into `buffer` (room for the visible width + 2 bytes); answers the
// visible width.
int32_t Obj_GetEditVisibleText(SceneObject* obj, char* buffer);
// The per-frame step: charWidth is 8 for the large font and 6 for the small one; insertFlags
// as Obj_InsertChar (the window kit passes 0x80000001). Answers the key it handled, 0, or -1
// when a click asks the window to give the box focus.
int32_t Obj_ProcessEditBox(SceneObject* obj, int32_t spare, int32_t charWidth, int32_t insertFlags);
// Copies the box's text into a buffer of `size` bytes, cut on a character boundary and
// always terminated (nothing for a size of 0).
void Obj_CopyEditText(SceneObject* obj, char* buffer, std::size_t size);
// The caret blink counter (a packed counter: reload 10, count 10 at set-up).
int32_t* Obj_GetEditBlinkCounter(SceneObject* obj);
