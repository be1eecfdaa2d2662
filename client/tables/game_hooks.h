#pragma once
// What the bottom folders of the client (tables, itemtext, script) call of the folders above them
// (shell, net, world): the shell's problem reports and boot scratch, the settings, the server
// connection and the world's state. A bottom folder includes no header of those; it calls through
// these rows, each filled with its owner's function by the program's start-up
// (client/startup/game_hooks.cpp), as client/shell/upper_hooks.h is for the folders above the
// world. Every row is set; main thread only.

#include <cstdint>

struct ItemRecord;
struct SceneObject;

// The boot's scratch area: its size in bytes.
inline constexpr std::int32_t kBootScratchBytes = 71680;

// Send flags of GameHooks::sendMessage (and Net_SendMessage).
enum NetSendFlags : int {
  kSendNow = 1,       // write at once instead of at the next poll
  kSendNeverPack = 2, // honoured under compression mode 0
  kSendMayPack = 4,   // honoured under compression mode 1
};

struct GameHooks {
  // ---- the shell ----
  // A fatal report of broken data (the error catalogue's text of `id`, the file, the text), and
  // the same with the record's id added; the catalogue's text of an id (null when it has none).
  void (*reportProblem)(std::int32_t id, const char* fileName, const char* text);
  void (*reportProblemWithId)(std::int32_t id, const char* fileName, const char* text, std::int32_t number);
  const char* (*errorMessage)(std::int32_t id);
  // The boot's scratch area at a known offset; null before the boot made it or for another
  // offset.
  char* (*bootScratch)(std::int32_t offset);
  // The settings' damage-number option.
  std::int32_t (*damageNumberOption)();
  // The 32 hex digits of the MD5 of the data.
  const char* (*md5Hex)(const void* data, std::uint32_t length);
  // The size of a file of the game's folder (-1 when it cannot be read).
  std::int32_t (*fileSize)(const char* name);
  // The item history's sprites of an item record (its shapes resolved at load), and the item
  // table's effect bits the history reads (null when the table is dropped).
  void (*resolveItemSprites)(ItemRecord* item);
  void (*setItemEffectBits)(const std::int32_t* bits);
  // This frame's key and mouse-button words (bits 0..15 down, 16..31 went down this frame).
  void (*heldInput)(std::uint32_t* keys, std::uint32_t* mouse);

  // ---- the net ----
  // Sends a message on a connection (flags: NetSendFlags); non-zero while the game connection is
  // up.
  int (*sendMessage)(int connectionId, std::uint32_t serial, int code, const void* payload, int length, int flags);
  int (*isConnected)();

  // ---- the world ----
  // The player's own character id; the stage code of the scene and whether the world scene runs;
  // the soldier record of a scene object (its index written to *index), null when none; the
  // game clock's seconds.
  std::int32_t (*playerId)();
  std::int32_t (*stageCode)();
  std::int32_t (*inWorldScene)();
  void* (*findSoldierByObject)(SceneObject* object, std::int32_t* index);
  void (*setGameClock)(std::int32_t seconds);
  // A job's name (variant 0 or 1).
  const char* (*jobName)(std::int32_t job, std::int32_t variant);
  // The own character's level of a learned skill (0 when not learned), the troop block and a
  // soldier's record by index (null when none).
  std::int32_t (*learnedSkillLevel)(std::int32_t id);
  std::uint8_t* (*troopBlock)();
  std::uint8_t* (*soldier)(std::int32_t index);
  // Appends a text to `out` broken into lines of a width (text_helpers.h tells the rules).
  std::int32_t (*wrapText)(char* out, const char* text, std::int32_t width, std::int32_t limit, std::int32_t lines);
  // A HUD object on a plane with its process function.
  SceneObject* (*createHudObject)(std::int32_t x, std::int32_t y, SceneObject* parent, std::int32_t plane,
                                  void (*process)(SceneObject* object, std::int32_t flags));
  // Asks for a scene change (scene, entry).
  std::int32_t (*requestScene)(std::int32_t scene, std::int32_t entry);
};

extern const GameHooks g_GameHooks;
