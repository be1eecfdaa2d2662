#pragma once
// The friend roster (menu 8): two tabs, the friends (up to 80, after a first row for the bound
// partner) with their online state, level, line and map, and the black list (up to 20 names).
// A row can be selected, moved up or down, deleted, or whispered to with a right click; the
// lists come from the server (4071 the whole block, 4072 online states) and every change goes
// to it (3070 removal, 3071 move). Other players' friend requests (4078) are answered with a
// query bar, or declined at once while the player refuses them (option bit 0). The list hidden
// by the tab stands 6000 pixels to the right. Main thread only.

#include <cstdint>
#include <vector>

#include "client/menu/kit/framed_menus.h"
#include "client/menu/v38_list.h"
#include "client/net/message.h"

inline constexpr std::int32_t MenuId_FriendRoster = 8;

struct FriendEntry {
  std::int32_t state = 0;  // 0 empty, 1 offline, 2 online, 3 online (tinted)
  std::int32_t selected = 0;
  std::int32_t id = 0;
  char name[15] = {};  // terminated
  std::int32_t mapId = 0, level = 0, line = 0;
};

struct BlackListEntry {
  std::int32_t id = 0;
  char name[15] = {};
  std::int32_t used = 0;
  std::int32_t selected = 0;
};

#pragma pack(push, 1)
struct FriendCommand {  // message 3070
  std::int32_t list, operation, target;
  char name[15];
};
struct FriendMove {  // message 3071
  std::int32_t list, movedId, movedIndex, otherId, otherIndex;
};
#pragma pack(pop)
static_assert(sizeof(FriendCommand) == 27);
static_assert(sizeof(FriendMove) == 20);

namespace V38 {

class GoodFriendItem : public MenuListItem {
 public:
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  void SetEntry(const void* const* data, std::int32_t index) override;
  void ClearEntry() override;
  const FriendEntry* Entry() const;

  MenuPicture icon;
  MenuLabel a, b, c, d, e;
  std::int32_t state = 0;
};

class BadFriendItem : public MenuListItem {
 public:
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;
  void SetEntry(const void* const* data, std::int32_t index) override;
  void ClearEntry() override;
  const BlackListEntry* Entry() const;

  MenuLabel titleLabel, nameLabel;
  std::int32_t used = 0;
};

class FriendRoster : public SmallBaseMenuTab {
 public:
  FriendRoster();
  ~FriendRoster() override;
  std::int32_t OnCreate() override;
  std::int32_t Draw(std::uint32_t flags) override;
  std::int32_t OnFrame(std::uint32_t flags) override;

  std::int32_t OnFriendRowClick(std::uint32_t flags);
  std::int32_t OnBlackRowClick(std::uint32_t flags);
  std::int32_t OnUp(std::uint32_t flags = 0);
  std::int32_t OnDown(std::uint32_t flags = 0);
  std::int32_t OnDelete(std::uint32_t flags = 0);
  void SelectFriend(std::int32_t row);
  void SelectBlack(std::int32_t row);
  void MoveSelected(bool blackList, std::int32_t step);
  void Rebuild(const std::uint8_t* block, const std::uint8_t* partner);
  void ApplyStates(const std::uint8_t* pairs);
  // Friend rows 1..80 with an id; used black-list rows.
  std::int32_t CountFriends() const;
  std::int32_t CountBlack() const;

  std::int32_t hideOffset = 6000;
  MenuLabel countLabel;
  std::vector<FriendEntry> friends;
  std::vector<BlackListEntry> black;
  std::int32_t friendCapacity = 80, blackCapacity = 20;
  MenuList* friendList = nullptr;
  MenuList* blackList = nullptr;
  std::int32_t selectedFriend = -1, selectedBlack = -1;
  SceneObject* upButton = nullptr;
  SceneObject* downButton = nullptr;
  SceneObject* deleteButton = nullptr;
};

}  // namespace V38

// Row factories of the two lists.
V38::MenuListItem* GoodFriendItem_New(void* context);
V38::MenuListItem* BadFriendItem_New(void* context);
void* Menu_OpenFriendRoster(void* argument);
void Menu_CloseFriendRoster(void* menu);
V38::FriendRoster* FriendRoster_Window();
void FriendRoster_RegisterHandlers();
int FriendRoster_OnList(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int FriendRoster_OnStates(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
int FriendRoster_OnRequest(const std::uint8_t* payload, int length, int connection, const MessageHeader* header);
