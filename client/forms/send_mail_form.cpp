// The send-mail form, its bag list and the friend picker (see mail_forms.h).

#include <algorithm>
#include <cstring>
#include <string>

#include "client/forms/bag_cell_colour.h"
#include "client/forms/form_questions.h"
#include "client/forms/form_widgets.h"
#include "client/forms/mail_forms.h"
#include "client/itemtext/item_icons.h"
#include "client/itemtext/item_tip.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/shell/name_table.h"
#include "client/tables/text_tables.h"
#include "client/tables/game_state.h"
#include "client/tables/item_table.h"
#include "client/world/chat_frame.h"
#include "client/world/game_state_access.h"
#include "client/world/hud_frames.h"
#include "client/tables/safe_format.h"
#include "engine/platform/byte_reader.h"

namespace {

// Gathers a letter from three edit boxes into one record, sends it, and can repeat it for a queue
// of names. Clicks reach OnMessage, which hands the button's id to Command, and Command may start
// Send. The reply packet comes back through OnMessage to OnSendResult, whose BatchStep puts the
// next queued name in the recipient box and calls Send again, so the next letter of a batch waits
// for the reply to the last. The friend picker is a second form that reports to its owner through
// OnMessage; form and picker each hold a pointer to the other, which must be dropped before either
// goes away.
enum : std::int32_t {
  kSendClose = 160, kSendMoney = 161, kSendBagCell = 162, kSendPickFriend = 163, kSendSend = 165,
  kSendAllFriends = 167, kSendAllArmy = 168,
};
constexpr std::int32_t kTextNoRecipient = 21058, kTextToSelf = 21066, kTextNotMailable = 24021, kTextSending = 21060,
                       kTextNoAttachments1 = 21081, kTextNoAttachments2 = 21082, kTextBatchBusy = 21418,
                       kTextAskFriends = 21416, kTextAskArmy = 21417, kTextSent = 21061, kSendTextFailed = 21065,
                       kTextBatchDone = 21419, kTextBatchFailedFor = 21420, kTextReplyPrefix = 21234,
                       kTextPostage = 21069, kTextFriendCaption = 20090;
// Limits in bytes without the closing NUL, so each copy into the record passes the limit plus one:
// a title of 28 bytes needs 29.
constexpr std::int32_t kRecipientBytes = 14, kTitleBytes = 28, kTextBytes = 140;
constexpr const char* kSendBtnWide = "Shape\\Menu\\Btn05_1.SHP";

// Both buttons carry the same id, so the corner button and the captioned one run the same close
// path in Command.
constexpr FormButtonRow kSendButtons[] = {
    {.x = 355, .y = 35, .shape = "Shape\\Menu\\Btn06_1.SHP", .id = kSendClose},
    {.x = 280, .y = 460, .shape = kSendBtnWide, .captionText = 21047, .id = kSendClose},
};

// A missing text becomes an empty string, so callers may build a std::string or fill a %s from the
// result without a null check.
const char* SendTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? t : "";
}
void SendChatText(std::int32_t id) { Win_Chat_ShowSystemMessage(SendTextOf(id)); }

// Gives an empty string for a box that is not built or holds nothing. Only line breaks at the end
// are cut: "Hi\n\n" gives "Hi", while a break between two lines stays. A recipient box holding
// nothing but breaks therefore counts as empty in Send.
std::string SendBoxText(const hEdit* box) {
  char buffer[512] = {};
  if (box == nullptr || box->GetText(buffer, sizeof buffer) == 0) return {};
  // The box joins its lines with line breaks: the empty lines at its end are no text.
  std::string text = buffer;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

hNumberButton* SendNumberButton(hObject* form, std::int32_t x, std::int32_t y, const char* shape, std::int32_t caption,
                            std::int32_t id) {
  auto* b = new hNumberButton(form);
  b->id = id;
  // Caption 0 means a button with a picture only, as the money button uses it.
  if (caption != 0) b->SetCaption(SendTextOf(caption));
  b->Create(x, y, shape, 2);
  return b;
}

// The form's labels stand on its dark navy board (or on the slate value box): white.
hText* SendLabel(hObject* form, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h, const std::string& text) {
  auto* t = new hText(form);
  t->Create(x, y, w, h);
  t->caption = text;
  t->colour = 1;
  return t;
}

class hItemsDrawMailICarry : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override {
    auto* bag = static_cast<hListMailCarry*>(list);
    SceneObject* w = HostWindow();
    if (bag == nullptr || w == nullptr) return;
    const std::int32_t row = GetRow();
    // The grid can ask for a row beyond the bag's cells, so the range is tested before the index
    // is used.
    if (row < 0 || row >= static_cast<std::int32_t>(bag->cells.size())) return;
    const MailBagCell& c = bag->cells[static_cast<std::size_t>(row)];
    if (c.item == nullptr || c.itemCode == 0) return;
    const std::int32_t count = LoadLe16(c.item->raw + 12);
    // A stack whose whole count is attached to the letter looks like an empty slot. Otherwise the
    // cell shows what is left: 10 held with 3 attached draws 7.
    if (count == static_cast<std::int32_t>(c.attached)) return;
    const std::int32_t sx = w->x + x, sy = w->y + y;
    ItemText_DrawItemIcon(c.item, sx, sy, w->plane);
    // Only x is filled in, because the count's y and plane go in as separate arguments.
    SceneObject at{};
    at.x = sx;
    Menu_DrawItemCount(&at, sy, w->plane, count - static_cast<std::int32_t>(c.attached), static_cast<std::int32_t>(c.itemCode));
    Hud_DrawItemIcon(c.item, sx, sy, w->plane);
    if (object() != nullptr && Menu_IsHot(object())) {
      // The hover shows whether the thing held on the cursor may be dropped here.
      Menu_FillBox(sx, sy, sx + width, sy + height, w->plane, Form_BagCellDropColour(c.item));
      ItemText_ShowItemTip(sx + 17, sy, 34, c.item);
    }
  }
};

class hListEvent_Friend : public hListItem {
 public:
  using hListItem::hListItem;
  void Draw() override {
    auto* friends = static_cast<hListFriend*>(list);
    auto* form = static_cast<hForm*>(parent());
    if (friends == nullptr || form == nullptr) return;
    const std::int32_t row = GetRow();
    if (row < 0 || row >= static_cast<std::int32_t>(friends->friends.size())) return;
    const FriendRow& f = friends->friends[static_cast<std::size_t>(row)];
    form->DrawShapeByName(x, y, "Shape\\Menu\\listItem01.SHP");
    // Colour 5 marks the row under the mouse, colour 1 the others.
    const std::uint32_t colour = object() != nullptr && Menu_IsHot(object()) ? 5u : 1u;
    // Rows count from 0 but the player sees them from 1. A friend slot without an entry still gets
    // its number, with no name beside it.
    form->DrawText(x + 2, y + 2, std::to_string(row + 1).c_str(), colour, 1);
    form->DrawText(x + 45, y + 2, std::string(f.name, ::strnlen(f.name, sizeof f.name)).c_str(), colour, 1);
  }
};

}  // namespace

// ---- bag list ----

hListItem* hListMailCarry::CreateItem() { return new hItemsDrawMailICarry(parent()); }

void hListMailCarry::OnItemClick(std::int32_t row) {
  // The click passes a pointer into cells, good only until that vector changes, or null for a row
  // outside it. The form's OnMessage lets this id through even with a null pointer.
  MailBagCell* cell = row >= 0 && row < static_cast<std::int32_t>(cells.size()) ? &cells[static_cast<std::size_t>(row)] : nullptr;
  if (hObject* form = parent()) form->OnMessage(this, kFormButton, kSendBagCell, reinterpret_cast<std::intptr_t>(cell));
}

// ---- send form ----

SceneObject* Form_OpenSendMail(const MailReplyBlock* reply) {
  // Command's close case sets this back to 0, so the two calls must stay paired.
  Menu_SetShopEntranceHidden(1);
  // The picker lists the friends as the client holds them: ask for a fresh list first.
  Mail_SendAskFriendList();
  return Form_Open<hFormMenuSendMail>({.x = 45, .y = 45, .background = "Shape\\Menu\\010Base2.SHP"}, reply);
}

hFormMenuSendMail::hFormMenuSendMail(const MailReplyBlock* reply) {
  movable = 1;
  if (reply != nullptr) reply_ = *reply;
  // Both fields are later read as C strings, by the %s of the reply title and by SetText, so a NUL
  // is forced into their last bytes in case the caller's block filled them completely.
  reply_.title[sizeof reply_.title - 1] = '\0';
  reply_.sender[sizeof reply_.sender - 1] = '\0';
}

hFormMenuSendMail::~hFormMenuSendMail() {
  if (picker_ != nullptr) {
    // The picker's destructor reports to its owner if it still has one. Forgetting the owner first
    // keeps that message from reaching a form that is already being destroyed.
    picker_->ForgetOwner();
    picker_->Close();
  }
}

void hFormMenuSendMail::OnFirstFrame() {
  hForm::OnFirstFrame();
  record_ = MailRecord{};
  Form_BuildButtons(this, kSendButtons);
  SendNumberButton(this, 95, 245, "Shape\\Menu\\V38\\BankStore_GoldBtn.SHP", 0, kSendMoney);
  SendNumberButton(this, 40, 305, "Shape\\Menu\\Btn04_1.SHP", 21052, kSendPickFriend);
  SendNumberButton(this, 70, 460, kSendBtnWide, 21414, kSendAllFriends);
  SendNumberButton(this, 135, 460, kSendBtnWide, 21415, kSendAllArmy);
  SendNumberButton(this, 200, 460, kSendBtnWide, 21050, kSendSend);

  text_ = new hEdit(this);
  // What the player types reads white on the navy board and on the slate recipient box.
  const EditStyle four{.lines = 4, .colour = 1}, one{.colour = 1, .frameBox = false};
  text_->Create(45, 370, 285, 19, 34, &four);
  recipient_ = new hEdit(this);
  recipient_->Create(140, 310, 130, 19, kRecipientBytes, &one);
  recipient_->SetBackground("Shape\\Menu\\Edit3.shp", 0, 0);
  title_ = new hEdit(this);
  title_->Create(140, 340, 190, 19, kTitleBytes, &one);

  // The caption and the header are centred both ways (see the receive form).
  hText* caption = SendLabel(this, 100, 6, 183, 30, SendTextOf(20126));
  caption->alignX = 1;
  caption->alignY = kTextMiddle;
  caption->colour = 9;  // on the board's light title band
  hText* header = SendLabel(this, 113, 55, 152, 25, SendTextOf(21067));
  header->SetShape("Shape\\Menu\\V38\\BankStore\\BankStore_BG.SHP", 0, 0, 0, 0);
  header->alignX = 1;
  header->alignY = kTextMiddle;
  // White, as the SendLabel it is, on its dark header picture.
  // The number ends 2 pixels inside its value box (6 + 112 wide): a box 130 wide put it past the
  // picture's end, on the bare board.
  money_ = SendLabel(this, 130, 248, 116, 19, std::to_string(World_GetPlayerMoney()));
  money_->SetShape("Shape\\Menu\\Edit3.shp", 6, 0, 0, 0);
  money_->alignX = 2;
  money_->sizeClass = 1;  // the 12-pixel digits' thin strokes did not read on the grey box
  SendLabel(this, 40, 340, 85, 29, SendTextOf(21057));
  char postage[96];
  Text_FormatSafe(postage, sizeof postage, "%s%d", {SendTextOf(kTextPostage), 500});
  SendLabel(this, 275, 310, 100, 19, postage);

  const OwnCharacter* own = World_GetOwnCharacter();
  // Without an own character the bag is built with no slots, and the loop below adds no cells.
  const std::int32_t slots = own != nullptr ? State_GetBagSlots(own) : 0;
  bag_ = new hListMailCarry(this);
  bag_->SetBackground(41, 91, "Shape\\Menu\\V38\\BankStore\\BankStore_Warehouse.SHP", 0, 0);
  bag_->CreateScroll(288, 0, 117, 8, slots, 32);
  bag_->CreateCells(2, 2, 36, 36);
  // Every slot gets a cell, empty ones too, so a row number is also the bag slot number. Draw
  // skips the empty cells and reads the count through the item pointer each time, not from a copy
  // taken here.
  for (std::int32_t k = 0; k < slots; ++k) {
    MailBagCell c;
    c.itemCode = static_cast<std::uint32_t>(World_GetItemIdAt(1, k));
    c.slot = static_cast<std::uint32_t>(k);
    c.item = World_GetBagSlot(k);
    bag_->cells.push_back(c);
  }

  // A sender's name marks this letter as a reply: the title is prefilled with the prefix, a colon
  // and the old title, cut to 28 bytes. With a 2-byte prefix, 25 bytes are left for the old title.
  if (reply_.sender[0] != '\0') {
    char joined[300];
    Text_FormatSafe(joined, sizeof joined, "%s:%s", {SendTextOf(kTextReplyPrefix), reply_.title});
    char cut[kTitleBytes + 1];
    Net_CopyTextField(cut, joined, sizeof cut);
    title_->SetText(cut);
    recipient_->SetText(reply_.sender);
  }
}

void hFormMenuSendMail::Paint() {
  // Drawn before the base Paint, so the divider lies beneath what that draws.
  DrawShapeByName(13, 265, "Shape\\Menu\\011divide.SHP", 92160, 0x10000);
  hForm::Paint();
}

// Checks run in order, and the first that fails puts a line in the chat and returns before
// anything is sent. The recipient is already in record_ by then, but the next call writes it
// afresh from the box. The caller gets no result back; the server's answer arrives later in
// OnSendResult.
void hFormMenuSendMail::Send() {
  const std::string to = SendBoxText(recipient_);
  if (to.empty()) {
    SendChatText(kTextNoRecipient);
    return;
  }
  // Clearing first removes what an earlier, longer name left in the field; the title and text
  // below are treated the same way.
  std::memset(record_.recipient, 0, sizeof record_.recipient);
  Net_CopyTextField(record_.recipient, to.c_str(), kRecipientBytes + 1);
  const char* self = World_GetPlayerName();
  // The name is compared as it was cut for the record, with both sides lowered, so a different
  // case does not get round the test. If the player's own name is null, it is compared as an empty
  // string.
  if (Text_LowerBig5(record_.recipient) == Text_LowerBig5(self != nullptr ? self : "")) {
    SendChatText(kTextToSelf);
    return;
  }
  const MailAttachment& second = record_.attachment[1];
  const std::uint32_t secondKind = second.kind;
  if (secondKind == 2) {
    const auto code = static_cast<std::int32_t>(second.itemCode);
    // Either of the two top bits of the first type word, or bit 29 of the second, bars the item
    // from the mail. Only an attachment of kind 2 has its item code looked up.
    if ((Tbl_GetItemType(code) & 0xC0000000u) != 0 || (Tbl_GetItemType2(code) & 0x20000000u) != 0) {
      SendChatText(kTextNotMailable);
      return;
    }
  }
  std::memset(record_.title, 0, sizeof record_.title);
  Net_CopyTextField(record_.title, SendBoxText(title_).c_str(), kTitleBytes + 1);
  std::memset(record_.text, 0, sizeof record_.text);
  Net_CopyTextField(record_.text, SendBoxText(text_).c_str(), kTextBytes + 1);
  const std::uint32_t kind1 = record_.attachment[0].kind, kind2 = record_.attachment[1].kind;
  // The record goes out only when both attachment kinds are 0; otherwise the player gets two chat
  // lines instead.
  if (kind1 == 0 && kind2 == 0) {
    Mail_SendRecord(record_);
    SendChatText(kTextSending);
  } else {
    SendChatText(kTextNoAttachments1);
    SendChatText(kTextNoAttachments2);
  }
}

// Passes the name through the recipient box, because Send reads it from there; the title and text
// boxes stay as they are, so each recipient gets the same letter. The result tells only whether a
// name was taken from the queue.
bool hFormMenuSendMail::SendNextQueued() {
  if (queue_.empty()) return false;
  // A copy, since pop_front destroys the element that front refers to.
  const std::string next = queue_.front();
  queue_.pop_front();
  if (recipient_ != nullptr) recipient_->SetText(next.c_str());
  Send();
  return true;
}

// Runs after each answered letter, and returns at once for a single letter, which has no batch
// mode. With three names queued, the accepted question sends the first, the next two results send
// the second and third, and the third letter's result finds the queue empty, reports the end and
// clears the mode.
void hFormMenuSendMail::BatchStep() {
  if (mode_ != kMailModeFriends && mode_ != kMailModeArmy) return;
  if (SendNextQueued()) return;
  SendChatText(kTextBatchDone);
  if (recipient_ != nullptr) recipient_->SetText("");
  mode_ = kMailModeNone;
}

// Result 0 is success and 1 is failure, and both move a batch on, so one refused name does not
// stop the rest. Any other value changes nothing.
void hFormMenuSendMail::OnSendResult(std::uint32_t result) {
  if (result == 0) {
    SendChatText(kTextSent);
    record_ = MailRecord{};
    // The caption is a string made once, so the new amount must be written into it.
    if (money_ != nullptr) money_->caption = std::to_string(World_GetPlayerMoney());
    BatchStep();
  } else if (result == 1) {
    SendChatText(kSendTextFailed);
    if (mode_ == kMailModeFriends || mode_ == kMailModeArmy) {
      // The failed name is read from the box before BatchStep, which overwrites the box with the
      // next recipient.
      const std::string line = std::string(SendTextOf(kTextBatchFailedFor)) + ":" + SendBoxText(recipient_);
      Win_Chat_ShowSystemMessage(line.c_str());
    }
    BatchStep();
  }
}

void hFormMenuSendMail::Command(std::intptr_t id) {
  switch (id) {
    case kSendClose:
      // Nothing after Close touches a member, so this holds even if Close destroys the form at
      // once.
      Close();
      Menu_SetShopEntranceHidden(0);
      break;
    case kSendSend: Send(); break;
    case kSendPickFriend:
      // The button works as a toggle. An open picker is asked to close, and its destructor then
      // reports back, which sets picker_ to null.
      if (picker_ != nullptr)
        picker_->OnMessage(this, kFormChildClosing, kFormRefused, 0);
      else
        picker_ = Form_OpenFriendPicker(this);
      break;
    case kSendAllFriends:
    case kSendAllArmy:
      // A new batch is refused while names are waiting, as its names would be added to the old
      // queue under another mode.
      if (!queue_.empty()) {
        SendChatText(kTextBatchBusy);
        break;
      }
      // The mode is set when the question opens, not when it is answered: the answer arrives later
      // in OnMessage, which uses the mode to choose the list of names.
      if (Form_AskConfirm(this, 3, SendTextOf(id == kSendAllFriends ? kTextAskFriends : kTextAskArmy)))
        mode_ = id == kSendAllFriends ? kMailModeFriends : kMailModeArmy;
      break;
    default: break;  // the money button and the bag cells show, nothing more
  }
}

void hFormMenuSendMail::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  switch (message) {
    case kFormButton:
      // Other buttons need a nonzero lparam; a bag click is let through without one, since it may
      // carry a null cell.
      if (lparam != 0 || wparam == kSendBagCell) Command(wparam);
      break;
    case kFormPacket: {
      std::uint32_t result = 0;
      const FormPacket* p = FormPacketOf(wparam);
      // The packet's kind is tested first, so that the decoder sees only replies to sent mail, and
      // result is used only if decoding succeeds.
      if (lparam == kListenSendMail && Mail_DecodeReply3(p->data, p->length, &result)) OnSendResult(result);
      break;
    }
    case kFormEditFocus: {
      auto* group = reinterpret_cast<EditGroup*>(wparam);
      // Boxes not built yet are skipped; each of the others gets exactly one of the two calls,
      // chosen by whether its group is the one in the message.
      for (hEdit* box : {text_, recipient_, title_}) {
        if (box == nullptr) continue;
        if (box->group() == group)
          box->Activate();
        else
          box->Focus();
      }
      break;
    }
    case kFormFriendPicked:
      if (wparam == kFormAccepted) {
        // The pick lives on the stack of the picker's OnMessage and its row in the picker's list,
        // so the name must be copied before the picker is closed below.
        const auto* pick = reinterpret_cast<const FriendPick*>(lparam);
        if (pick != nullptr && pick->row != nullptr && recipient_ != nullptr)
          recipient_->SetText(std::string(pick->row->name, ::strnlen(pick->row->name, sizeof pick->row->name)).c_str());
        if (picker_ != nullptr) picker_->OnMessage(this, kFormChildClosing, kFormRefused, 0);
      } else {
        // Sent by the picker's destructor: dropping the pointer here keeps Command from messaging
        // a picker that is gone.
        picker_ = nullptr;
      }
      break;
    case kFormQuestionAnswer:
      if (wparam == kFormAccepted) {
        if (mode_ == kMailModeFriends) {
          // Friend slots may have gaps, so all 80 are tried and those without a name are skipped.
          for (std::int32_t i = 0; i < 80; ++i) {
            const char* name = World_GetFriendName(i);
            if (name != nullptr && name[0] != '\0') queue_.emplace_back(name);
          }
        } else if (mode_ == kMailModeArmy) {
          const std::int32_t own = World_GetPlayerCharId();
          // At most the first 50 members are looked at: with 60 in the army and the player among
          // those 50, up to 49 names are queued.
          const std::int32_t count = std::min(World_GetArmyMemberCount(), 50);
          for (std::int32_t i = 0; i < count; ++i) {
            const std::uint8_t* m = World_GetArmyMember(i);
            // The character id follows the 15-byte name in the member record. The player's own
            // entry is left out, as Send refuses a letter to oneself.
            if (m == nullptr || static_cast<std::int32_t>(LoadLe32(m + 15)) == own) continue;
            const std::string name(reinterpret_cast<const char*>(m), ::strnlen(reinterpret_cast<const char*>(m), 15));
            if (!name.empty()) queue_.push_back(name);
          }
        }
        // Starts only the first letter; the others follow from OnSendResult.
        SendNextQueued();
      }
      break;
    default: break;
  }
}

// ---- friend picker ----

hListItem* hListFriend::CreateItem() { return new hListEvent_Friend(parent()); }

void hListFriend::OnItemClick(std::int32_t row) {
  // A row outside the list becomes a null pointer, which the picker's OnMessage ignores.
  FriendRow* f = row >= 0 && row < static_cast<std::int32_t>(friends.size()) ? &friends[static_cast<std::size_t>(row)] : nullptr;
  if (hObject* form = parent()) form->OnMessage(this, kFormButton, kFormListClick, reinterpret_cast<std::intptr_t>(f));
}

hFormFriendItem* Form_OpenFriendPicker(hObject* owner) {
  auto* picker = new hFormFriendItem(owner);
  // On failure the caller stores null in picker_, so the next click tries to open a picker again.
  return Form_OpenPlaced(picker, {.x = 650, .y = 40, .background = "Shape\\Menu\\011Frm.SHP"}) != nullptr ? picker : nullptr;
}

hFormFriendItem::~hFormFriendItem() {
  if (hObject* owner = owner_) {
    // Cleared before the call, so the report goes out once even if the owner sends something back
    // meanwhile.
    owner_ = nullptr;
    owner->OnMessage(this, kFormFriendPicked, kFormRefused, 0);
  }
}

void hFormFriendItem::OnFirstFrame() {
  hForm::OnFirstFrame();
  constexpr FormButtonRow close[] = {{.x = 259, .y = 38, .shape = "Shape\\Menu\\Btn06_1.SHP", .id = kSendClose}};
  Form_BuildButtons(this, close);
  list_ = new hListFriend(this);
  list_->SetBackground(30, 60, nullptr, 0, 0);
  list_->CreateScroll(208, 0, 400, 1, 80, 17);
  list_->CreateCells(2, 2, 205, 25);
  // All 80 rows exist from the start, so a row number equals the friend slot; slots without an
  // entry keep a blank row.
  list_->friends.assign(80, FriendRow{});
  for (std::int32_t i = 0; i < 80; ++i) {
    FriendRow& f = list_->friends[static_cast<std::size_t>(i)];
    if (World_GetFriendEntry(i) == nullptr) continue;
    Net_CopyTextField(f.name, World_GetFriendName(i), sizeof f.name);
    f.characterId = World_GetFriendId(i);
    f.index = i;
  }
}

void hFormFriendItem::Paint() {
  DrawTextCentred(80, 12, 132, 21, SendTextOf(kTextFriendCaption), 9, 1);
  hForm::Paint();
}

void hFormFriendItem::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  if (message == kFormButton && wparam == kSendClose) {
    Close();
  } else if (message == kFormButton && wparam == kFormListClick && lparam != 0 && owner_ != nullptr) {
    const auto* row = reinterpret_cast<const FriendRow*>(lparam);
    FriendPick pick{static_cast<std::uint32_t>(row->index), static_cast<std::uint32_t>(row->characterId), row};
    // The owner answers an accepted pick by closing this picker, so no member may be touched after
    // this call.
    owner_->OnMessage(this, kFormFriendPicked, kFormAccepted, reinterpret_cast<std::intptr_t>(&pick));
  } else if (message == kFormChildClosing && wparam == kFormRefused) {
    Close();
  }
}
