// The receive-mail form and its list (see mail_forms.h).

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "client/forms/form_widgets.h"
#include "client/forms/mail_forms.h"
#include "client/itemtext/item_icons.h"
#include "client/menu/kit/menu_draw.h"
#include "client/menu/kit/menu_registry.h"
#include "client/menu/shop_entrance.h"
#include "client/menu/kit/window_elements.h"
#include "client/net/message.h"
#include "client/script/script_host.h"
#include "client/tables/text_layout.h"
#include "client/tables/text_tables.h"
#include "client/world/chat_frame.h"
#include "client/tables/safe_format.h"
#include "client/windows/trade/trade_kit.h"
#include "client/world/util_format.h"
#include "engine/platform/os/text.h"
#include "engine/resource/shape_names.h"

namespace {

// Shows received mail in a scrolling list, with the clicked mail's text, date and title beside it,
// and keeps a backup of each stored mail on disk. The first frame loads the backups into rows;
// later packets add records, mark old ones settled or change a mail's id. Clicks travel from the
// list to the form as a message carrying a row pointer, and the form then marks that row selected.
// Buttons act on the selected row's id, so the selected flag in the rows is the link between click
// and command. An id of 0 stands for an empty row throughout.
enum : std::int32_t { kRecvClose = 160, kRecvFetch = 162, kRecvDelete = 163, kRecvTake = 164, kRecvReply = 165 };
constexpr std::int32_t kTextMoney = 20055, kTextCaption = 20126, kTextReceiveHeader = 21068, kTextCount = 21070,
                       kTextTaken = 21076, kRecvTextFailed = 21065, kTextSettled = 21078;
constexpr const char* kRecvBtnClose = "Shape\\Menu\\Btn06_1.SHP";
constexpr const char* kRecvBtnWide = "Shape\\Menu\\Btn05_1.SHP";

// Three entries share kRecvClose, so both small buttons and the rightmost wide one run the same
// close path. The wide buttons stand 62 apart: 37, 99, 161, 223, 285.
constexpr FormButtonRow kRecvButtons[] = {
    {.x = 355, .y = 35, .shape = kRecvBtnClose, .id = kRecvClose},
    {.x = 908, .y = 36, .shape = kRecvBtnClose, .id = kRecvClose},
    {.x = 285, .y = 460, .shape = kRecvBtnWide, .captionText = 21047, .id = kRecvClose},
    {.x = 223, .y = 460, .shape = kRecvBtnWide, .captionText = 21054, .id = kRecvFetch},
    {.x = 161, .y = 460, .shape = kRecvBtnWide, .captionText = 21077, .id = kRecvTake},
    {.x = 99, .y = 460, .shape = kRecvBtnWide, .captionText = 21234, .id = kRecvReply},
    {.x = 37, .y = 460, .shape = kRecvBtnWide, .captionText = 21048, .id = kRecvDelete},
};

// Takes null as an empty line, so callers can pass a text lookup's result straight in.
void RecvChatLine(const char* text) { Win_Chat_ShowSystemMessage(text != nullptr ? text : ""); }

// The record's text fields have a fixed size and may fill it without a terminator, so the length
// is bounded by the field and not by a zero byte.
std::string RecvField(const char* field, std::size_t size) { return std::string(field, ::strnlen(field, size)); }

// A mail whose backup could not be written (full disk, read-only folder) is still listed, but the
// player is told: it will be missing from the list at the next opening.
void RecvReportUnsaved(const MailRecord& m) {
  static const std::string head = os::Big5("信件備份無法存檔: ");
  RecvChatLine((head + RecvField(m.title, sizeof m.title)).c_str());
}

constexpr std::uint32_t kRowDimmedDraw = 0x50000000u;  // a settled mail's item, not under the mouse
constexpr std::int32_t kRowFullBrightness = 16;

// A text of a row, clipped to its box (the row's small font).
void RecvDrawRowText(const SceneObject* w, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                     const char* text, std::uint32_t colour) {
  // The clip box starts at the text's own origin, so text that is too long is cut at the right
  // edge instead of running into the next column or row.
  const std::int32_t left = w->x + x, top = w->y + y;
  Text_DrawFaded(1, 0, left, top, text, w->plane, 0, left, top, left + width, top + height, colour,
                 kRowFullBrightness);
}

// One row of the receive list.
class hListDrawMailIItem : public hListItem {
 public:
  using hListItem::hListItem;
  // Draws back to front: row picture, selection fill, attachments, then sender and title. x and y
  // are relative to the window; DrawShapeByName gets them as they are, while the other draw calls
  // get them with w->x and w->y added. The text boxes end at the cell's right edge: the title at
  // 44 + 242 = 286, the money at 175 + 111 = 286.
  void Draw() override {
    auto* form = static_cast<hForm*>(parent());
    auto* mails = static_cast<hListRecvMail*>(list);
    SceneObject* w = HostWindow();
    if (form == nullptr || mails == nullptr || w == nullptr) return;
    form->DrawShapeByName(x, y, "Shape\\Menu\\listItem01.SHP");
    const MailRow* row = mails->Row(GetRow());
    // An empty row still shows its background picture, but nothing of a mail.
    if (row == nullptr || Mail_Id(row->mail) == 0) return;
    const MailRecord& m = row->mail;
    const bool hot = object() != nullptr && Menu_IsHot(object()) != 0;
    if (row->selected) Menu_FillBox(w->x + x, w->y + y, w->x + x + width, w->y + y + height, w->plane, 831);
    // The mouse wins over the settled state: a settled mail under the pointer gets the hot colour,
    // and its item icon is drawn undimmed as well.
    const std::uint32_t colour = hot ? 5u : Mail_IsSettled(m) ? 50712u : 3u;
    bool icon = false;
    for (const MailAttachment& a : m.attachment) {
      const std::uint32_t kind = a.kind;
      if (kind == 1) {
        char line[64];
        Text_FormatSafe(line, sizeof line, "%s %u", {Text_GetName(kTextMoney), static_cast<std::uint32_t>(a.amount)});
        RecvDrawRowText(w, x + 175, y + 2, 111, 16, line, colour);
      } else if (kind == 2) {
        const std::int32_t shape = ItemText_GetItemShape(static_cast<std::int32_t>(a.itemCode));
        // An item without a shape leaves icon false, so the fallback picture below is drawn for
        // it, as it is for a mail with money only.
        if (shape < 0) continue;
        const bool dimmed = Mail_IsSettled(m) && !hot;
        Native_DrawSprite(dimmed ? kRowDimmedDraw : 0u, w->x + x + 2, w->y + y + 2, shape, w->plane, 0, 0, 0, 0, 0, 0,
                          0);
        const std::int32_t count = a.count;
        if (count > 0)
          Menu_DrawDigits(Shape_FindByName("Shape\\Menu\\s0.SHP"), w->x + x + 27, w->y + y + 24, w->plane, count);
        icon = true;
      }
    }
    if (!icon) form->DrawShapeByName(x + 2, y + 2, "Shape\\Item\\7049.SHP");
    RecvDrawRowText(w, x + 44, y + 2, 160, 16, RecvField(m.sender, sizeof m.sender).c_str(), colour);
    RecvDrawRowText(w, x + 44, y + 18, 242, 16, RecvField(m.title, sizeof m.title).c_str(), colour);
  }
};

}  // namespace

// ---- the list ----

hListItem* hListRecvMail::CreateItem() { return new hListDrawMailIItem(parent()); }

// The pointer leads into mails_ and names a position, not a mail: after a sort, insert or delete
// the same pointer may show another mail. SetRows may invalidate it altogether.
MailRow* hListRecvMail::Row(std::int32_t i) {
  return i >= 0 && i < RowCount() ? &mails_[static_cast<std::size_t>(i)] : nullptr;
}

// Sizes the storage and the visible row count together, since Row checks its index against
// RowCount and then indexes mails_. Old contents and the remembered click are dropped.
void hListRecvMail::SetRows(std::int32_t n) {
  mails_.assign(static_cast<std::size_t>(std::max(0, n)), MailRow{});
  clicked_ = -1;
  SetRowCount(n);
}

// A click outside the rows sends a null row, which the form ignores, and leaves clicked_ at its
// former value.
void hListRecvMail::OnItemClick(std::int32_t row) {
  MailRow* r = Row(row);
  if (r != nullptr) clicked_ = row;
  if (hObject* form = parent()) form->OnMessage(this, kFormListClick, reinterpret_cast<std::intptr_t>(r), 0);
}

// Replays the last click after the rows have changed, so the form refreshes its text, date,
// buttons and reply data. clicked_ is a position: if rows have moved, the mail now standing there
// becomes the selected one.
void hListRecvMail::AnnounceClicked() {
  if (clicked_ < 0) return;
  OnItemClick(clicked_);
}

// Empties the rows but keeps their number, so the scroll range set up for the list still fits.
void hListRecvMail::ClearRows() {
  for (MailRow& r : mails_) r = MailRow{};
  clicked_ = -1;
}

// Orders unsettled mails before settled ones, each group newest first, and pushes empty rows to
// the end. Unsettled mails of times 100 and 300 with a settled one of 500 come out as 300, 100,
// 500.
void hListRecvMail::SortMails() {
  std::vector<MailRow> open, settled;
  for (const MailRow& r : mails_) {
    if (Mail_Id(r.mail) == 0) continue;
    (Mail_IsSettled(r.mail) ? settled : open).push_back(r);
  }
  // Strictly greater, as the sort needs a strict ordering; mails with equal times keep the order
  // they had.
  const auto newer = [](const MailRow& a, const MailRow& b) {
    const std::int32_t ta = a.mail.sentTime, tb = b.mail.sentTime;
    return ta > tb;
  };
  std::stable_sort(open.begin(), open.end(), newer);
  std::stable_sort(settled.begin(), settled.end(), newer);
  // Both groups hold copies by now, so the rows can be wiped first; those not refilled stay empty.
  ClearRows();
  std::size_t i = 0;
  for (const auto* group : {&open, &settled})
    for (const MailRow& r : *group)
      if (i < mails_.size()) mails_[i++] = r;
}

// Empty rows have id 0, so a search for 0 finds the first empty row instead of failing. Rule out 0
// before treating a result as a mail.
MailRow* hListRecvMail::FindMail(std::uint64_t id) {
  for (MailRow& r : mails_)
    if (Mail_Id(r.mail) == id) return &r;
  return nullptr;
}

// Gives 0 both when nothing is selected and when the selected row is empty.
std::uint64_t hListRecvMail::SelectedMailId() const {
  for (const MailRow& r : mails_)
    if (r.selected) return Mail_Id(r.mail);
  return 0;
}

// Changes the rows in memory only and writes no backup. A record that arrives later under the same
// id replaces the whole mail, its flags included.
void hListRecvMail::FlagAllSettled() {
  for (MailRow& r : mails_)
    if (Mail_Id(r.mail) != 0) r.mail.flags |= kMailFlagSettled;
}

// A known id is overwritten in place, so its row keeps its position and selection. A new mail goes
// in at the top and moves the rest down: A, B, C becomes N, A, B.
void hListRecvMail::StoreMail(const MailRecord& record) {
  if (Mail_Id(record) == 0 || mails_.empty()) return;
  if (MailRow* same = FindMail(Mail_Id(record))) {
    same->mail = record;
  } else {
    // The bottom row leaves the list; its backup stays for the next opening.
    std::move_backward(mails_.begin(), mails_.end() - 1, mails_.end());
    // The shift leaves a copy of the old first row here; resetting it keeps that row's selected
    // flag from passing to the new mail.
    mails_[0] = MailRow{};
    mails_[0].mail = record;
  }
  if (!WriteBackup(record.mailIdLow, record.mailIdHigh)) RecvReportUnsaved(record);
}

// Writes the row that holds this id, so the mail must already be in the list under it. Returns
// false for id 0 or a failed write, and replays the click in either case.
bool hListRecvMail::WriteBackup(std::uint32_t idLow, std::uint32_t idHigh) {
  // The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
  // High 1 and low 5 give 4294967301.
  const std::uint64_t id = (static_cast<std::uint64_t>(idHigh) << 32) | idLow;
  // Id 0 marks an empty row: there is no mail of that id to write.
  bool written = id != 0;
  for (const MailRow& r : mails_)
    if (id != 0 && Mail_Id(r.mail) == id && !MailBackup_Write(r.mail)) written = false;
  AnnounceClicked();
  return written;
}

void hListRecvMail::DeleteMail(std::uint64_t id) {
  for (std::size_t i = 0; i < mails_.size(); ++i) {
    if (Mail_Id(mails_[i].mail) != id) continue;
    MailBackup_Remove(static_cast<std::uint32_t>(id), static_cast<std::uint32_t>(id >> 32));
    // Closes the gap by moving the following rows up until an empty one is reached. Deleting B
    // from A, B, C gives A, C and an empty row.
    for (std::size_t k = i; k < mails_.size(); ++k) {
      const bool below = k + 1 < mails_.size() && Mail_Id(mails_[k + 1].mail) != 0;
      mails_[k] = below ? mails_[k + 1] : MailRow{};
    }
    break;
  }
  AnnounceClicked();
}

// ---- the form ----

SceneObject* Form_OpenRecvMail() {
  Menu_SetShopEntranceHidden(1);
  // Static, so the address handed to the menu stays valid after this function returns.
  static TradeSideRequest itemWindowRequest{};
  Menu_Open(MenuId_EquipItem, &itemWindowRequest);
  SceneObject* w = Form_Open<hFormMenuRecvMail>({.x = 45, .y = 45, .background = "Shape\\Menu\\010Base2.SHP"});
  // The flag bit is set just for the second Menu_Open call and is cleared afterwards, whatever it
  // was before.
  if (std::uint32_t* flags = Menu_GetFlags(MenuId_EquipItem)) {
    *flags |= 4;
    Menu_Open(MenuId_EquipItem, nullptr);
    *flags &= ~4u;
  }
  return w;
}

// The item window was opened along with this form, so it is closed here, however the form comes to
// be released.
void hFormMenuRecvMail::Release() {
  Menu_Close(MenuId_EquipItem);
  hForm::Release();
}

void hFormMenuRecvMail::OnFirstFrame() {
  hForm::OnFirstFrame();
  text_ = new hEdit(this);
  // The mail's title, date and text stand on the form's dark navy board: white, as its rows.
  const EditStyle view{.lines = 4, .colour = 1};
  text_->Create(40, 370, 300, 19, 36, &view);
  text_->enabled = 0;
  Form_BuildButtons(this, kRecvButtons);
  // The children are of mixed kinds, so the delete button is picked out by type and id. It is kept
  // because its visibility follows the clicked mail.
  for (hObject* c : children())
    if (auto* b = dynamic_cast<hButton*>(c); b != nullptr && b->id == kRecvDelete) delete_ = b;
  backupNames_.clear();
  MailBackup_Scan(backupNames_);
  // The scan must come first, as the row count depends on it: one row for each backup plus 32
  // spare ones for arriving mail. Five backups give 37 rows.
  const auto rows = static_cast<std::int32_t>(backupNames_.size()) + 32;
  list_ = new hListRecvMail(this);
  list_->SetBackground(84, 139, nullptr, 0, 0);
  list_->CreateScroll(246, -60, 225, 1, rows, 7);
  list_->CreateCells(-40, -60, 286, 36);
  list_->SetRows(rows);
  title_ = new hText(this);
  title_->Create(40, 334, 240, 16);
  date_ = new hText(this);
  date_->Create(210, 352, 180, 16);
  title_->colour = 1;
  date_->colour = 1;
  auto* caption = new hText(this);
  caption->Create(100, 6, 183, 30);
  caption->caption = Text_GetName(kTextCaption) ? Text_GetName(kTextCaption) : "";
  // Centred both ways: at the box's top the caption's glyphs rise above it and lose their top.
  caption->alignX = 1;
  caption->alignY = kTextMiddle;
  auto* header = new hText(this);
  header->Create(113, 50, 152, 25);
  header->SetShape("Shape\\Menu\\V38\\BankStore\\BankStore_BG.SHP", 0, 0, 0, 0);
  header->caption = Text_GetName(kTextReceiveHeader) ? Text_GetName(kTextReceiveHeader) : "";
  header->alignX = 1;
  header->alignY = kTextMiddle;
  header->colour = 1;  // on its dark header picture
  for (std::size_t i = 0; i < backupNames_.size(); ++i)
    if (MailRow* r = list_->Row(static_cast<std::int32_t>(i))) MailBackup_Read(backupNames_[i], &r->mail);
  // Rows were filled in scan order; sorting puts them in display order and drops those whose id is
  // still 0. No row is clicked yet, so the delete button starts hidden.
  list_->SortMails();
  if (delete_ != nullptr) delete_->Show(false);
}

// Runs for real clicks and for replayed ones, so it must bear repeating with the same row. It
// leaves exactly one row selected and rebuilds the detail texts and the reply block from that
// row's mail.
void hFormMenuRecvMail::OnRowClicked(MailRow* row) {
  if (row == nullptr || list_ == nullptr) return;
  for (std::int32_t i = 0; i < list_->RowCount(); ++i) list_->Row(i)->selected = list_->Row(i) == row ? 1 : 0;
  const MailRecord& m = row->mail;
  // Deleting is offered for settled mails only.
  if (delete_ != nullptr) delete_->Show(Mail_IsSettled(m));
  if (text_ != nullptr) {
    text_->SetText(RecvField(m.text, sizeof m.text).c_str());
    text_->Focus();
  }
  if (date_ != nullptr) {
    date_->caption.clear();
    // A time of 0 leaves the date blank instead of showing the epoch.
    if (m.sentTime != 0) {
      const std::tm t = Win_Util_LocalTime(m.sentTime);
      char line[32];
      // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
      Text_FormatSafe(line, sizeof line, "%04d-%02d-%02d %02d:%02d",
                      {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min});
      date_->caption = line;
    }
  }
  if (title_ != nullptr) {
    title_->caption = RecvField(m.title, sizeof m.title);
    title_->colour = 1;
  }
  // Title and sender are kept at click time, so a reply needs no further look at the list.
  // Clearing the block first leaves nothing of the mail clicked before.
  reply_ = MailReplyBlock{};
  Net_CopyTextField(reply_.title, RecvField(m.title, sizeof m.title).c_str(), sizeof reply_.title);
  Net_CopyTextField(reply_.sender, RecvField(m.sender, sizeof m.sender).c_str(), sizeof reply_.sender);
}

// Fetch and take only send a request; their outcome arrives later in OnPacket. Close is also
// called from the reply case.
void hFormMenuRecvMail::Command(std::intptr_t id) {
  switch (id) {
    case kRecvClose:
      Menu_Close(MenuId_Inventory);
      Close();
      Menu_SetShopEntranceHidden(0);
      break;
    case kRecvFetch: Mail_SendListRequest(); break;
    case kRecvDelete:
      if (list_ != nullptr) list_->DeleteMail(list_->SelectedMailId());
      break;
    case kRecvTake: {
      const std::uint64_t id64 = list_ != nullptr ? list_->SelectedMailId() : 0;
      if (id64 == 0) break;
      const MailRow* r = list_->FindMail(id64);
      // A settled mail gets a chat line and no request is sent.
      if (r != nullptr && Mail_IsSettled(r->mail)) {
        RecvChatLine(Text_GetName(kTextSettled));
        break;
      }
      Mail_SendCommand(static_cast<std::uint32_t>(id64), static_cast<std::uint32_t>(id64 >> 32));
      break;
    }
    case kRecvReply: {
      // Copied before anything opens or closes, so the data given to the send form does not depend
      // on this form's member.
      const MailReplyBlock reply = reply_;
      const bool sending = Form_OpenSendMail(&reply) != nullptr;
      Command(kRecvClose);
      // Closing showed the shop entrance again, but the send form now stands where it was: it
      // stays hidden until the send form closes.
      if (sending) Menu_SetShopEntranceHidden(1);
      break;
    }
    default: break;
  }
}

void hFormMenuRecvMail::OnPacket(std::int32_t listener, const FormPacket& p) {
  if (list_ == nullptr) return;
  if (listener == kListenRecvMail4) {
    MailReply4 r;
    if (!Mail_DecodeReply4(p.data, p.length, &r)) return;
    if (r.status != 0) {
      RecvChatLine("not define!");
      return;
    }
    char line[160];
    Text_FormatSafe(line, sizeof line, "%s : %d", {Text_GetName(kTextCount), r.count});
    RecvChatLine(line);
    // The mails held so far are marked settled here, before further records are stored; each of
    // those brings its own flags.
    list_->FlagAllSettled();
  } else if (listener == kListenRecvMail5) {
    MailRecord m;
    if (!Mail_DecodeRecord(p.data, p.length, &m)) return;
    if (m.version != 1) {
      RecvChatLine("Mail Version-Old.");
      return;
    }
    // Must be asked before StoreMail, which would put the id into the list. A mail already listed
    // is updated without a chat line.
    if (list_->FindMail(Mail_Id(m)) == nullptr) {
      char line[160];
      Text_FormatSafe(line, sizeof line, "%s : %s", {Text_GetName(kTextReceiveHeader), RecvField(m.title, sizeof m.title).c_str()});
      RecvChatLine(line);
    }
    list_->StoreMail(m);
  } else if (listener == kListenRecvMail6) {
    MailReply6 r;
    if (!Mail_DecodeReply6(p.data, p.length, &r)) return;
    if (r.result == 0) {
      RecvChatLine(Text_GetName(kTextTaken));
    } else if (r.result == 1) {
      RecvChatLine(Text_GetName(kRecvTextFailed));
    } else if (r.result == 2) {
      const std::uint64_t oldId = (static_cast<std::uint64_t>(r.oldHigh) << 32) | r.oldLow;
      const std::uint64_t newId = (static_cast<std::uint64_t>(r.newHigh) << 32) | r.newLow;
      // Id 0 is no mail's id (it marks an empty row): such a change would empty the mail's row and
      // lose its backup, so the mail keeps its id and its file.
      MailRow* row = oldId != 0 && newId != 0 ? list_->FindMail(oldId) : nullptr;
      if (row != nullptr) {
        // The row takes its new id before the write, because WriteBackup finds the row by that id.
        row->mail.mailIdLow = r.newLow;
        row->mail.mailIdHigh = r.newHigh;
        // The new file first: the old one goes only once the mail is safe under its new id.
        if (!list_->WriteBackup(r.newLow, r.newHigh)) RecvReportUnsaved(row->mail);
        else if (newId != oldId) MailBackup_Remove(r.oldLow, r.oldHigh);
      }
    }
  }
}

// wparam carries the row pointer, the packet or the button id, depending on the message; lparam is
// the listener for packets and must be 1 for a button to act.
void hFormMenuRecvMail::OnMessage(hObject*, std::uint32_t message, std::intptr_t wparam, std::intptr_t lparam) {
  if (message == kFormListClick) {
    OnRowClicked(reinterpret_cast<MailRow*>(wparam));
  } else if (message == kFormPacket) {
    OnPacket(static_cast<std::int32_t>(lparam), *FormPacketOf(wparam));
  } else if (message == kFormButton && lparam == 1) {
    Command(wparam);
  }
}
