#pragma once
// What the enhancement windows (battle skills, eight gates) share beside the trade-window kit:
// refusals shown as system lines of a text formatted with the bounded formatter, item names and
// icons of bare item codes, scaled bars whose divisor comes from a table, and requests sent with
// a fresh serial. Main thread only.

#include <cstdint>
#include <initializer_list>

#include "client/tables/safe_format.h"

struct SceneObject;

// The text of `textId` formatted with the arguments, shown as a system line of the chat.
void Trade_ShowSystemText(std::int32_t textId, std::initializer_list<FormatArg> args);
// The item's name ("" for an unknown item).
const char* Trade_ItemName(std::int32_t code);
// The icon of a bare item code at (window x + x, window y + y) on the window's plane.
void Trade_PaintItemCode(SceneObject* window, std::int32_t code, std::int32_t x, std::int32_t y);
// value x 100 / need as a percentage for a bar (0..100); 0 when the need is 0 or below, so a
// table without a row draws no bar instead of dividing by zero.
std::int32_t Trade_BarPercent(std::int64_t value, std::int64_t need);
// numerator x value / denominator; 0 when the denominator is 0.
std::int64_t Trade_Scale(std::int64_t value, std::int64_t numerator, std::int64_t denominator);
// Sends a request on connection 0 with a fresh serial and flags 0.
void Trade_SendRequest(int code, const void* payload, int length);
