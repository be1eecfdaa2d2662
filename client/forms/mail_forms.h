#pragma once
// The mail forms: the receive form (hFormMenuRecvMail) lists the mails the server delivered and
// the local backups hold, shows the selected one, asks for new mail, takes attachments, deletes
// settled mails and starts a reply; the send form (hFormMenuSendMail) composes a mail and sends
// it to one player, or to every friend or army member one after another; the friend picker
// (hFormFriendItem) hands the friend clicked to its owner. The shop entrance's mail options open
// the first two. Answers reach them through form listeners 3 to 6 and 13; every refusal is a
// system line of the chat. Main thread only.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "client/forms/form.h"
#include "client/forms/form_listeners.h"
#include "client/forms/form_lists.h"
#include "client/forms/mail_record.h"

struct CarriedItem;

// Handed from the receive form to the send form: the selected mail's title and sender.
struct MailReplyBlock {
  char title[128] = {};
  char sender[128] = {};
};
static_assert(sizeof(MailReplyBlock) == 256);

// One row of the receive list.
struct MailRow {
  MailRecord mail{};
  std::uint8_t selected = 0;
};

// The opening functions; each answers the form's window (null when none could be made).
SceneObject* Form_OpenRecvMail();
SceneObject* Form_OpenSendMail(const MailReplyBlock* reply);
class hFormFriendItem;
hFormFriendItem* Form_OpenFriendPicker(hObject* owner);

class hListRecvMail : public hList {
 public:
  using hList::hList;
  hListItem* CreateItem() override;
  void OnItemClick(std::int32_t row) override;
  void ClearRows() override;
  // Rows of zero id dropped, unsettled mails first, each group newest first.
  void SortMails();
  void StoreMail(const MailRecord& record);
  void DeleteMail(std::uint64_t id);
  // True when every listed mail of the id was written.
  bool WriteBackup(std::uint32_t idLow, std::uint32_t idHigh);
  void FlagAllSettled();
  std::uint64_t SelectedMailId() const;
  MailRow* FindMail(std::uint64_t id);
  MailRow* Row(std::int32_t i);
  void SetRows(std::int32_t n);
  std::int32_t RowCount() const { return static_cast<std::int32_t>(mails_.size()); }
  // Tells the form about the remembered row again (as a click on it).
  void AnnounceClicked();

 private:
  std::vector<MailRow> mails_;
  std::int32_t clicked_ = -1;
};

class hFormMenuRecvMail : public hForm {
 public:
  hFormMenuRecvMail() { movable = 1; }
  void Release() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnFirstFrame() override;
  void OnCloseKey() override {}
  hListRecvMail* list() const { return list_; }
  const MailReplyBlock& reply() const { return reply_; }
  hEdit* textView() const { return text_; }
  hText* titleText() const { return title_; }
  hText* dateText() const { return date_; }
  hButton* deleteButton() const { return delete_; }

 private:
  void OnPacket(std::int32_t listener, const FormPacket& packet);
  void OnRowClicked(MailRow* row);
  void Command(std::intptr_t id);
  FormListenerScope listen_{this, {kListenRecvMail4, kListenRecvMail5, kListenRecvMail6}};
  hButton* delete_ = nullptr;
  hListRecvMail* list_ = nullptr;
  hEdit* text_ = nullptr;
  hText* title_ = nullptr;
  hText* date_ = nullptr;
  std::vector<std::string> backupNames_;
  MailReplyBlock reply_{};
};

// One bag cell of the send form.
struct MailBagCell {
  std::uint32_t usable = 1;
  std::uint32_t itemCode = 0;
  std::uint32_t slot = 0;
  std::uint32_t attached = 0;
  const CarriedItem* item = nullptr;
};

class hListMailCarry : public hList {
 public:
  using hList::hList;
  hListItem* CreateItem() override;
  void OnItemClick(std::int32_t row) override;
  std::vector<MailBagCell> cells;
};

inline constexpr std::int32_t kMailModeNone = -1, kMailModeFriends = 2, kMailModeArmy = 3;

class hFormMenuSendMail : public hForm {
 public:
  explicit hFormMenuSendMail(const MailReplyBlock* reply);
  ~hFormMenuSendMail() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnFirstFrame() override;
  void Paint() override;
  void OnCloseKey() override {}
  // Sends the next queued name; false when the queue is empty.
  bool SendNextQueued();
  hEdit* recipientBox() const { return recipient_; }
  hEdit* titleBox() const { return title_; }
  hEdit* textBox() const { return text_; }
  hFormFriendItem* picker() const { return picker_; }
  std::int32_t mode() const { return mode_; }
  const std::deque<std::string>& queue() const { return queue_; }

 private:
  void Send();
  void Command(std::intptr_t id);
  void OnSendResult(std::uint32_t result);
  void BatchStep();
  FormListenerScope listen_{this, {kListenEditFocus, kListenSendMail}};
  MailReplyBlock reply_{};
  hListMailCarry* bag_ = nullptr;
  hFormFriendItem* picker_ = nullptr;
  hEdit* text_ = nullptr;
  hEdit* recipient_ = nullptr;
  hEdit* title_ = nullptr;
  hText* money_ = nullptr;
  MailRecord record_{};
  std::int32_t mode_ = kMailModeNone;
  std::deque<std::string> queue_;
};

// One row of the friend picker.
struct FriendRow {
  char name[15] = {};
  std::int32_t characterId = 0;
  std::int32_t index = 0;
};
// What the picker hands its owner with kFormFriendPicked / kFormAccepted (lparam).
struct FriendPick {
  std::uint32_t index = 0;
  std::uint32_t characterId = 0;
  const FriendRow* row = nullptr;
};

class hListFriend : public hList {
 public:
  using hList::hList;
  hListItem* CreateItem() override;
  void OnItemClick(std::int32_t row) override;
  std::vector<FriendRow> friends;
};

class hFormFriendItem : public hForm {
 public:
  explicit hFormFriendItem(hObject* owner) : owner_(owner) {}
  ~hFormFriendItem() override;
  void OnMessage(hObject* sender, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) override;
  void OnFirstFrame() override;
  void Paint() override;
  // The owner leaves first: the picker tells it nothing more.
  void ForgetOwner() { owner_ = nullptr; }
  hListFriend* list() const { return list_; }

 private:
  hListFriend* list_ = nullptr;
  hObject* owner_ = nullptr;
};
