#pragma once
// The assistant's script natives 500..780: scripts query the assistant's settings and the
// player's state through them and steer its fighting, supplies and party. Assist_Init installs
// them in the script VM's native table; numbers of 500..780 without a native keep the VM's
// default. Scripts hand texts only as the VM's text arguments, and a list index outside its list
// answers 0.

#include <cstdint>
#include <span>

#include "client/script/script_host.h"

// The natives in the order they are installed.
std::span<const NativeRow> Assist_NativeRows();
void Assist_RegisterNatives();
// Native 705: a chat line from a script (whisper, emote, channel prefix, chat room).
void Assist_SendChatLine(const char* text);
// Native 707: a whisper; -1 when sent, else the name length - 1.
std::int32_t Assist_SendWhisper(const char* name, const char* text);
// Natives 605 / 606: HP or MP (maximum when `maximum`), scaled down for very large values.
std::int32_t Assist_ScaledPoints(std::int32_t current, std::int32_t maximum, bool wantMaximum);
// Native 668: the item's name text (of text id 1 when the item has none).
const char* Assist_ItemNameText(std::int32_t item);
// Native 508: the skill-set and quick-use check mask.
std::uint32_t Assist_CheckSkillSets();
// Native 673: 1 when the own map (property 21) is a listed stage and property 78 does not bind
// the player to it (at most 0).
std::int32_t Assist_StageListedAndUnbound();
// Native 510: the parameter byte of the first option bit found.
std::int32_t Assist_GetOptionParameter(std::uint32_t bits);
