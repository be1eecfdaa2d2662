/*
 * Runs character creation as a step machine driven by server replies. The panels show the shared
 * create data, while the window binds their buttons and changes that data. A job or sex choice
 * sends 2018; its answer sets attributes and free points, and a preview exchange (2020, 2021) then
 * brings HP and MP, followed by a flag exchange (2044, 2045) when the slot has no flag yet. Step 1
 * is the idle step between exchanges. Creating sends 2010, fetches the stored record and fades
 * over to character selection. The preview is also written into the selected slot, so cancelling
 * clears that slot again.
 */
#include "client/pregame/components/wnd_char_create.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "client/net/dispatch.h"
#include "client/net/message.h"
#include "client/pregame/char_create.h"
#include "client/pregame/char_select.h"
#include "client/pregame/components/ui_factory.h"
#include "client/pregame/components/window_manager.h"
#include "client/pregame/pregame_messages.h"
#include "client/pregame/pregame_session.h"
#include "client/pregame/secpass_boxes.h"
#include "client/tables/text_tables.h"
#include "client/tables/record_accessors.h"
#include "client/tables/table_read.h"
#include "client/world/player_rules.h"
#include "client/tables/safe_format.h"
#include "client/world/text_helpers.h"
#include "client/world/world_camera.h"
#include "engine/display/display.h"
#include "engine/draw/draw.h"

using namespace KMWnd;

namespace {

constexpr int kRecordBytes = pregame::kCharacterRecordBytes;
// Byte offsets into the character record. Free points and kValue25 are two bytes wide, the others
// on this line one byte; the offsets on the next line are read or written as four bytes.
constexpr int kFreePoints = 1687, kJob = 1678, kSex = 1679, kHpPercent = 6, kMpPercent = 7, kFlag5 = 5, kValue25 = 25;
constexpr int kHp = 1634, kMp = 1638, kHpMax = 1642, kMpMax = 1646, kValue1672 = 1672;
// Bar fills are given as parts of 25, so an attribute of 25 fills its bar.
constexpr std::int32_t kBarCells = 25;
// The client's list of characters a name may not hold (shown in the refusal).
constexpr char kRefusedNameChars[] = "~`!@#$%^&*()=+{}\\|/?:;\"'<>, ";

std::string WndCharCreateTextOf(std::int32_t id) {
  const char* t = Text_GetName(id);
  return t != nullptr ? std::string(t) : std::string();
}

// Copies bytes because record fields need not be aligned: the free points start at the odd offset
// 1687. The value is in the machine's own byte order.
std::uint16_t Rd16(const std::uint8_t* p, int at) {
  std::uint16_t v = 0;
  std::memcpy(&v, p + at, 2);
  return v;
}
void Wr16(std::uint8_t* p, int at, std::uint16_t v) { std::memcpy(p + at, &v, 2); }
std::uint32_t Rd32(const std::uint8_t* p, int at) {
  std::uint32_t v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}
void Wr32(std::uint8_t* p, int at, std::uint32_t v) { std::memcpy(p + at, &v, 4); }

// Percent of part over whole; 0 for a whole of 0.
std::uint8_t Percent(std::uint32_t part, std::uint32_t whole) {
  if (whole == 0) return 0;
  // The product is taken in 64 bits, since part * 100 would overflow 32 bits from 42949673 on. The
  // cap keeps the result in a byte: 300 of 100 gives 255 and does not wrap to 44.
  return static_cast<std::uint8_t>(std::min<std::uint64_t>(std::uint64_t{part} * 100 / whole, 255));
}

// Hands out the live shared data and not a copy, so what the window writes is what the panels read
// at their next refresh.
CharCreateData& Data() { return *App_GetCreateData(); }

// Goes through the offset table, so a row number means the same attribute here, in the minimums
// and on the plus and minus buttons.
void RowAttributes(const std::uint8_t* record, std::uint16_t out[6]) {
  for (int row = 0; row < 6; ++row) out[row] = Rd16(record, charrec::kAttributes[row]);
}

}  // namespace

// ---- the model panel ------------------------------------------------------------------------

CUIPanelCreateCharModel::CUIPanelCreateCharModel(CUIObject* parent, const UIParams& params) : CUIPanel(parent, params) {
  SetController(ControllerOf(parent));
}

void CUIPanelCreateCharModel::OnCreate(const UIParams&) {
  SetBackground("Shape\\Menu\\004Frm1.SHP", 1, 15, 15, 10, 10);
  if ((figure_ = AddAnimSprite(0, 0)) != nullptr) {
    figure_->SetXY(190, 270);
    figure_->SetFrameRate(30.0f);
  }
  // The two sex buttons are made without a command; the window attaches one through Bind in
  // OnFirstOpen.
  if ((male_ = AddButton(51, WndCharCreateTextOf(20015), 0)) != nullptr) male_->SetXY(75, 320);
  if ((female_ = AddButton(51, WndCharCreateTextOf(20016), 0)) != nullptr) female_->SetXY(195, 320);
}

// The button of the current sex is disabled and the other enabled, so only a change can be
// clicked. Other values leave both as they are.
void CUIPanelCreateCharModel::ShowSex(std::int32_t sex) {
  if (sex != 1 && sex != 2) return;
  if (male_ != nullptr) male_->SetInputEnabled(sex == 1 ? 0 : 1);
  if (female_ != nullptr) female_->SetInputEnabled(sex == 2 ? 0 : 1);
}

void CUIPanelCreateCharModel::ShowFigure(std::int32_t sex, std::int32_t job) {
  if ((sex != 1 && sex != 2) || job < 1 || job > 6 || figure_ == nullptr) return;
  char pattern[64];
  // Sex 1 with job 3 gives shape\menu\char\M3\w*.shp, and sex 2 gives F3. The check above keeps
  // the job to one digit that has a place in this naming.
  std::snprintf(pattern, sizeof pattern, "shape\\menu\\char\\%c%d\\w*.shp", sex == 1 ? 'M' : 'F', static_cast<int>(job));
  figure_->SetAnimation(pattern, 1, -1);
}

// ---- the job panel --------------------------------------------------------------------------

CUIPanelCreateCharJobExplain::CUIPanelCreateCharJobExplain(CUIObject* parent, const UIParams& params)
    : CUIPanel(parent, params) {
  SetController(ControllerOf(parent));
}

void CUIPanelCreateCharJobExplain::OnCreate(const UIParams&) {
  // The frame first, so that the job's picture draws on it.
  SetBackground("Shape\\Menu\\004Frm2.SHP", 1, 15, 15, 10, 140);
  if ((picture_ = AddChildOf<CUIShape>(ui_type::kShape)) != nullptr) {
    picture_->SetAutoSize(0);
    picture_->SetXY(10, 10);
    picture_->SetSize(365, 250);
  }
  if ((text_ = AddText("", 0, 1, 4)) != nullptr) {
    text_->SetSize(311, 204);
    text_->SetXY(36, 33);
  }
}

void CUIPanelCreateCharJobExplain::ShowJob(std::int32_t sex, std::int32_t job) {
  const char* face = nullptr;
  const char* background = nullptr;
  std::int32_t textId = 0;
  // An unknown sex or job leaves the previous picture and text standing.
  if ((sex != 1 && sex != 2) || !CharCreate_JobLooks(job, sex, &face, &background, &textId)) return;
  if (picture_ != nullptr) {
    picture_->SetAutoSize(1);
    picture_->SetShapeByName(background);
    // The width is read only after the new shape is set, because centring depends on it: a picture
    // 360 wide in a panel 400 wide lands at x 20.
    picture_->SetXY((GetWidth() - picture_->GetWidth()) / 2, 10);
  }
  if (text_ != nullptr) {
    char wrapped[2048] = {};
    // The buffer starts zeroed and the limit is one less than its size, which keeps room for the
    // terminating zero.
    Win_Util_WrapText(wrapped, Text_GetName(textId), 28, static_cast<std::int32_t>(sizeof wrapped) - 1, 0);
    text_->SetText(wrapped);
  }
}

// ---- the attribute panel --------------------------------------------------------------------

CUIPanelCreateCharAttribute::CUIPanelCreateCharAttribute(CUIObject* parent, const UIParams& params)
    : CUIPanel(parent, params) {
  SetController(ControllerOf(parent));
}

void CUIPanelCreateCharAttribute::OnCreate(const UIParams&) {
  SetBackground("Shape\\Menu\\004Frm00.SHP", 0, 4, 4, 4, 4);
  const auto text = [this](const std::string& t, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
    CUIText* c = AddText(t, 0, 1, 0);
    if (c != nullptr) {
      c->SetSize(w, h);
      c->SetXY(x, y);
    }
    return c;
  };
  if ((portrait_ = AddShape("Shape\\Face\\001.SHP")) != nullptr) {
    portrait_->SetXY(36, 60);
    portrait_->SetSize(50, 60);
  }
  text(WndCharCreateTextOf(29), 96, 60, 62, 20);
  if ((name_ = AddEditBox(0, 0, 0, edit_filter::kAny)) != nullptr) {
    name_->SetMaxLength(14);
    name_->SetSize(131, 18);
    name_->SetXY(172, 63);
  }
  if ((hpBar_ = AddShape("Shape\\Menu\\HP_Bar.shp")) != nullptr) hpBar_->SetXY(101, 97);
  if ((mpBar_ = AddShape("Shape\\Menu\\MP_Bar.shp")) != nullptr) mpBar_->SetXY(101, 114);
  hpText_ = text("0/0", 120, 97, 193, 15);
  mpText_ = text("0/0", 120, 114, 193, 15);
  text(WndCharCreateTextOf(20008), 125, 184, 123, 20);
  // Rows stand 30 pixels apart, with captions from y 224 to 374 and text ids 61 to 66. Both bars
  // start at the same x; ShowAttributes later moves the second one to where the first ends.
  for (int row = 0; row < 6; ++row) {
    text(WndCharCreateTextOf(61 + row), 45, 224 + 30 * row, 62, 20);
    if ((base_[row] = AddShape("Shape\\Menu\\004bar0.shp")) != nullptr) base_[row]->SetXY(114, 225 + 30 * row);
    if ((added_[row] = AddShape("Shape\\Menu\\004bar1.shp")) != nullptr) added_[row]->SetXY(114, 225 + 30 * row);
    values_[row] = text("", 114, 225 + 30 * row, 168, 18);
    if ((minus_[row] = AddButton(201, "", 0)) != nullptr) minus_[row]->SetXY(296, 226 + 30 * row);
    if ((plus_[row] = AddButton(101, "", 0)) != nullptr) plus_[row]->SetXY(321, 226 + 30 * row);
  }
  text(WndCharCreateTextOf(20009), 103, 424, 89, 20);
  points_ = text("10", 218, 425, 55, 18);
}

void CUIPanelCreateCharAttribute::ShowFace(std::int32_t sex, std::int32_t job) {
  const char* face = nullptr;
  const char* background = nullptr;
  std::int32_t textId = 0;
  if ((sex == 1 || sex == 2) && CharCreate_JobLooks(job, sex, &face, &background, &textId) && portrait_ != nullptr)
    portrait_->SetShapeByName(face);
  // Runs even when no face was found, so the numbers are refreshed in either case.
  ShowAttributes();
}

// Redraws from the working record and the minimums only, and changes neither. It can therefore be
// called again at any time after the data changes.
void CUIPanelCreateCharAttribute::ShowAttributes() {
  const CharCreateData& d = Data();
  const std::uint8_t* r = d.record;
  char line[64];
  std::snprintf(line, sizeof line, "%d/%d", static_cast<int>(Rd32(r, kHp)), static_cast<int>(Rd32(r, kHpMax)));
  if (hpText_ != nullptr) hpText_->SetText(line);
  std::snprintf(line, sizeof line, "%d/%d", static_cast<int>(Rd32(r, kMp)), static_cast<int>(Rd32(r, kMpMax)));
  if (mpText_ != nullptr) mpText_->SetText(line);
  for (int row = 0; row < 6; ++row) {
    const std::int32_t value = Rd16(r, charrec::kAttributes[row]);
    const std::int32_t minimum = d.minimums[row];
    // Clamped so that a value below its minimum gives an empty second bar and not a negative fill.
    const std::int32_t added = std::max(0, value - minimum);
    if (base_[row] != nullptr) base_[row]->SetFillRatio(2, minimum, kBarCells);
    if (added_[row] != nullptr && base_[row] != nullptr) {
      // The second bar continues where the minimum ends. With a bar 100 wide, a minimum of 10 and
      // a value of 13, it shifts 40 pixels to the right and fills 3 parts of 25.
      added_[row]->SetXY(base_[row]->GetX() + added_[row]->GetWidth() * minimum / kBarCells, added_[row]->GetY());
      added_[row]->SetFillRatio(2, added, kBarCells);
    }
    if (values_[row] != nullptr) {
      values_[row]->SetText(std::to_string(value));
      values_[row]->SetColour(value > minimum ? 2 : 1);
    }
  }
  if (points_ != nullptr) points_->SetText(std::to_string(Rd16(r, kFreePoints)));
}

// ---- the window -----------------------------------------------------------------------------

CWndMenuCharCreate::CWndMenuCharCreate(CUIObject* parent, const UIParams& params) : CWndMenuBase(parent, params) {}

// Falls back to six jobs both when the table record is missing and when it holds 0.
std::int32_t CWndMenuCharCreate::JobCount() {
  const SetValueRecord* record = Tbl_GetSetValueRecord(4);
  if (record == nullptr) return 6;
  const std::int32_t n = record->maxJobType;
  return n == 0 ? 6 : n;
}

void CWndMenuCharCreate::OnCreate(const UIParams&) {
  std::int32_t width = 0, height = 0;
  Gfx_GetScreenSize(&width, &height);
  SetSize(width, height);
  // Centres a 1024 by 768 layout for the panels: a 1280 by 1024 screen gives 128 for both offsets.
  // On smaller screens the offsets stay 0 instead of turning negative.
  const std::int32_t ox = std::max(0, (width - 1024) / 2), oy = std::max(0, (height - 768) / 2);
  if ((create_ = AddButton(51, WndCharCreateTextOf(kTextOk), this, &CWndMenuCharCreate::SubmitCreate, 0)) != nullptr)
    create_->SetXY(670, 640);
  if ((cancel_ = AddButton(51, WndCharCreateTextOf(kTextCancel), this, &CWndMenuCharCreate::CancelCreate, 0)) != nullptr)
    cancel_->SetXY(820, 640);
  // The jobs' rows: with six jobs 5 and 6 stand above 1 to 4; with five only job 6's button is made.
  const std::int32_t n = JobCount();
  // Entry 0 is unused so that the job number is the index. These values stand when the count is
  // below five, and then only jobs 1 to 4 get buttons; the entries in jobs_ for the others must be
  // checked for null.
  std::int32_t y[7] = {0, 335, 395, 455, 515, 0, 0};
  bool made[7] = {false, true, true, true, true, false, false};
  if (n >= 6) {
    const std::int32_t rows[7] = {0, 455, 515, 575, 635, 335, 395};
    std::copy(rows, rows + 7, y);
    made[5] = made[6] = true;
  } else if (n == 5) {
    const std::int32_t rows[7] = {0, 395, 455, 515, 575, 0, 335};
    std::copy(rows, rows + 7, y);
    made[6] = true;
  }
  for (int job = 1; job <= 6; ++job) {
    if (!made[job]) continue;
    const char* name = World_GetJobName(job, 0);
    if ((jobs_[job - 1] = AddButton(51, name != nullptr ? name : "", 0)) != nullptr) jobs_[job - 1]->SetXY(40, y[job]);
  }
  if ((model_ = AddChildOf<CUIPanelCreateCharModel>(kCreateCharModelType)) != nullptr) model_->SetXY(ox + 180, oy + 50);
  if ((job_ = AddChildOf<CUIPanelCreateCharJobExplain>(kCreateCharJobExplainType)) != nullptr)
    job_->SetXY(ox + 180, oy + 450);
  if ((attributes_ = AddChildOf<CUIPanelCreateCharAttribute>(kCreateCharAttributeType)) != nullptr)
    attributes_->SetXY(ox + 600, oy + 50);
}

// The value travels as one byte in the command's parameters and comes back through GetUInt8(0) in
// the matching On...Command method. It is a job, a sex or an attribute row, so it has to fit in 0
// to 255.
void CWndMenuCharCreate::Bind(CUIButton* button, void (CWndMenuCharCreate::*method)(CUIComponentBase*, CParam*),
                              std::int32_t value) {
  if (button == nullptr) return;
  button->SetController(this);
  button->AddStep(1);
  auto command = std::make_unique<UICommand>();
  command->Bind(this, method);
  command->params.AppendUInt8(static_cast<std::uint8_t>(value));
  button->SetCommand(std::move(command));
}

// Relies on OnCreate having made the buttons and panels; those that were not made are skipped.
void CWndMenuCharCreate::OnFirstOpen() {
  for (int job = 1; job <= 6; ++job) Bind(jobs_[job - 1], &CWndMenuCharCreate::OnJobCommand, job);
  for (CUIButton* b : {create_, cancel_})
    if (b != nullptr) b->AddStep(1);
  if (model_ != nullptr) {
    model_->AddStep(1);
    for (int sex = 1; sex <= 2; ++sex) Bind(model_->GetSexButton(sex), &CWndMenuCharCreate::OnSexCommand, sex);
  }
  if (attributes_ != nullptr) {
    attributes_->AddStep(1);
    if (CUIEditBox* name = attributes_->GetNameEntry()) {
      name->SetController(this);
      name->AddStep(1);
    }
    for (int row = 0; row < 6; ++row) {
      Bind(attributes_->GetMinus(row), &CWndMenuCharCreate::OnMinusCommand, row);
      Bind(attributes_->GetPlus(row), &CWndMenuCharCreate::OnPlusCommand, row);
    }
  }
  SetStepCount(22);
  using W = CWndMenuCharCreate;
  constexpr StepReplyFn kNone = nullptr;
  // Steps 10 and 13 get no entry on purpose of their role: 10 rests until a message box is
  // answered, 13 rests after the window has been left. Step 9 is the one whose handler shows the
  // failure notice.
  SetStepEntry(9, &W::Failed, 0, kNone, 9, 9, 9);
  SetStepEntry(11, &W::AfterCancel, 0, kNone, 9, 9, 9);
  SetStepEntry(12, &W::AfterCreate, 0, kNone, 9, 9, 9);
  // Each waiting step names the message it expects and the method that takes it. The step number
  // set after a send must match: 2018 is followed by step 14, which waits for 2019.
  SetStepEntry(14, &CWndMenuBase::WaitReply, 2019, &W::OnChoice, 9, 9, 9);
  SetStepEntry(15, &W::SendPreview, 0, kNone, 9, 9, 9);
  SetStepEntry(16, &CWndMenuBase::WaitReply, 2021, &W::OnPreview, 9, 9, 9);
  SetStepEntry(17, &CWndMenuBase::WaitReply, 2011, &W::OnCreateReply, 9, 9, 9);
  SetStepEntry(18, &CWndMenuBase::WaitReply, 2033, &W::OnRecord, 9, 9, 9);
  SetStepEntry(19, &W::SendFlag, 0, kNone, 9, 9, 9);
  SetStepEntry(20, &CWndMenuBase::WaitReply, 2045, &W::OnFlag, 9, 9, 9);
}

void CWndMenuCharCreate::OnOpen() {
  ShowBackdrop("Spl\\BG_newChar.jpg", 1, 1, 394);
  // The reset must precede ChooseJob, which writes job 1 into the same data and starts the first
  // exchange from it.
  App_ResetCreateData();
  if (attributes_ != nullptr && attributes_->GetNameEntry() != nullptr) attributes_->GetNameEntry()->SetText("");
  serial_ = -1;
  ChooseJob(1);
  MsgClose(-1);
}

void CWndMenuCharCreate::OnClosed() {}

void CWndMenuCharCreate::OnJobCommand(CUIComponentBase*, CParam* args) { ChooseJob(args->GetUInt8(0)); }
void CWndMenuCharCreate::OnSexCommand(CUIComponentBase*, CParam* args) { ChooseSex(args->GetUInt8(0)); }
void CWndMenuCharCreate::OnPlusCommand(CUIComponentBase*, CParam* args) { IncreaseAttribute(args->GetUInt8(0)); }
void CWndMenuCharCreate::OnMinusCommand(CUIComponentBase*, CParam* args) { DecreaseAttribute(args->GetUInt8(0)); }

void CWndMenuCharCreate::SendChoice() {
  if (model_ != nullptr) model_->ShowSex(Data().sex);
  // Creation stays locked while a new choice is under way, since the answer replaces attributes
  // and free points. The plus and minus handlers unlock it once no points are left.
  if (create_ != nullptr) create_->SetInputEnabled(0);
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  // The expected reply is registered before the message goes out, under the same serial, so the
  // answer cannot arrive unannounced.
  Net_ExpectReply(0, 2019, static_cast<std::uint32_t>(serial_), 1);
  const auto m = pregame::EncodeCreateChoice(Data().job, Data().sex);
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2018, &m, sizeof m, 0);
  SetStep(14);
}

void CWndMenuCharCreate::ChooseJob(std::int32_t job) {
  CharCreateData& d = Data();
  d.job = static_cast<std::uint8_t>(job);
  // The job is kept twice, as a field and inside the record, because OnPreview copies the whole
  // record into the slot.
  d.record[kJob] = d.job;
  // A job or sex of 0 means nothing is chosen, so no request is sent.
  if (d.sex == 0 || d.job == 0) {
    Restart();
    return;
  }
  for (int j = 1; j <= 6; ++j)
    if (jobs_[j - 1] != nullptr) jobs_[j - 1]->SetInputEnabled(j == job ? 0 : 1);
  SendChoice();
}

void CWndMenuCharCreate::ChooseSex(std::int32_t sex) {
  CharCreateData& d = Data();
  d.sex = static_cast<std::uint8_t>(sex);
  d.record[kSex] = d.sex;
  if (d.sex == 0 || d.job == 0) {
    Restart();
    return;
  }
  SendChoice();
}

void CWndMenuCharCreate::IncreaseAttribute(std::int32_t row) {
  if (row < 0 || row >= 6) return;
  std::uint8_t* r = Data().record;
  const std::uint16_t points = Rd16(r, kFreePoints);
  if (points == 0) return;
  // Moves one point, so the sum of attributes and free points stays the same: 3 points and a value
  // of 12 become 2 and 13. Step 15 then sends the new values for a preview.
  Wr16(r, kFreePoints, static_cast<std::uint16_t>(points - 1));
  Wr16(r, charrec::kAttributes[row], static_cast<std::uint16_t>(Rd16(r, charrec::kAttributes[row]) + 1));
  SetStep(15);
  if (create_ != nullptr) create_->SetInputEnabled(Rd16(r, kFreePoints) == 0 ? 1 : 0);
}

void CWndMenuCharCreate::DecreaseAttribute(std::int32_t row) {
  if (row < 0 || row >= 6) return;
  std::uint8_t* r = Data().record;
  const std::uint16_t value = Rd16(r, charrec::kAttributes[row]);
  // The server's minimum is the floor: with a minimum of 10, a value of 11 can go down once and 10
  // not at all. At the floor no preview is requested.
  if (value > Data().minimums[row]) {
    Wr16(r, charrec::kAttributes[row], static_cast<std::uint16_t>(value - 1));
    Wr16(r, kFreePoints, static_cast<std::uint16_t>(Rd16(r, kFreePoints) + 1));
    SetStep(15);
  }
  if (create_ != nullptr) create_->SetInputEnabled(Rd16(r, kFreePoints) == 0 ? 1 : 0);
}

// Checks the name first, then that all points are spent, and only then sends. Both refusals return
// before a serial is taken or the second password is touched.
void CWndMenuCharCreate::SubmitCreate(CUIComponentBase*) {
  CharCreateData& d = Data();
  std::memset(d.name, 0, sizeof d.name);
  if (attributes_ != nullptr && attributes_->GetNameEntry() != nullptr) {
    const std::string& typed = attributes_->GetNameEntry()->GetText();
    // At most one byte less than the field is copied into the zeroed name, so it stays terminated
    // however long the typed text is.
    std::memcpy(d.name, typed.data(), std::min(typed.size(), sizeof d.name - 1));
  }
  if (Tbl_CheckNameChars(d.name) == 0) {
    char text[512];
    Text_FormatSafe(text, sizeof text, Text_GetName(20017), {kRefusedNameChars});
    MsgOkText(text, &CWndMenuCharCreate::BackToIdleOnOk);
    SetStep(10);
    return;
  }
  if (Rd16(d.record, kFreePoints) != 0) {
    MsgOk(20018, &CWndMenuCharCreate::BackToIdleOnOk);
    return;
  }
  const std::uint8_t* slotRecord = App_GetSelectedCharacter();
  std::uint16_t attributes[6] = {};
  // OnPreview keeps the slot's record up to date, so the attributes come from there. The working
  // record serves when there is no slot record.
  RowAttributes(slotRecord != nullptr ? slotRecord : d.record, attributes);
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  Net_ExpectReply(0, 2011, static_cast<std::uint32_t>(serial_), 1);
  char* secret = CharSel_GetSecPassBuffer();
  auto m = pregame::EncodeCharacterCreate(static_cast<std::uint32_t>(CharSel_GetSelectedSlot()), attributes, d.name,
                                          secret);
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2010, &m, sizeof m, 0);
  // The message holds the second password, so it and the source buffer are wiped, but only after
  // the send has been given the message.
  pregame::WipeSecret(&m, sizeof m);
  pregame::WipeSecret(secret, pregame::kSecondPasswordField);
  SetStep(17);
}

void CWndMenuCharCreate::CancelCreate(CUIComponentBase*) {
  // The window stays open during the fade; step 11 runs AfterCancel, which does the actual
  // leaving.
  SetStep(11);
  Win_View_StartFadeOut(2);
}

void CWndMenuCharCreate::BackToIdleOnOk() {
  // The check keeps a late OK from breaking off another step. The box about unspent points, for
  // one, is shown without step 10, and its OK changes nothing here.
  if (GetStep() == 10) SetStep(1);
}

void CWndMenuCharCreate::ShowLooks() {
  const CharCreateData& d = Data();
  if (attributes_ != nullptr) attributes_->ShowFace(d.sex, d.job);
  if (model_ != nullptr) model_->ShowFigure(d.sex, d.job);
  if (job_ != nullptr) job_->ShowJob(d.sex, d.job);
}

// ---- steps ----

void CWndMenuCharCreate::Failed(std::int32_t) {
  // A time-out or a lost session: the same answer as the other windows give.
  serial_ = -1;
  MsgOk(23, &CWndMenuCharCreate::BackToIdleOnOk);
  // The window rests here until the box is answered; BackToIdleOnOk then returns it to step 1.
  SetStep(10);
}

void CWndMenuCharCreate::AfterCancel(std::int32_t) {
  // Called again until the fade has ended, so the change of windows happens out of sight.
  if (Gfx_GetFadeState() != 0) return;
  // OnPreview has written the unfinished character into this slot, so it must be cleared or the
  // selection would find it there.
  if (std::uint8_t* record = App_GetSelectedCharacter()) std::memset(record, 0, kRecordBytes);
  WndMgr_Close(window_id::kCharCreate);
  WndMgr_Show(window_id::kCharSelect, 1);
  Win_View_StartFadeIn(2);
  std::memset(Data().name, 0, sizeof Data().name);
  SetStep(13);
}

// Unlike AfterCancel it leaves the slot's record alone, because OnRecord has just filled it with
// the created character.
void CWndMenuCharCreate::AfterCreate(std::int32_t) {
  if (Gfx_GetFadeState() != 0) return;
  Win_View_StartFadeIn(2);
  WndMgr_Show(window_id::kCharSelect, 1);
  std::memset(Data().name, 0, sizeof Data().name);
  SetStep(13);
  Close(kResultNone, nullptr, 0);
}

void CWndMenuCharCreate::OnChoice(const std::uint8_t* data, std::int32_t length) {
  pregame::CreateChoiceResult c;
  if (!pregame::DecodeCreateChoiceResult(data, length, &c)) return;
  CharCreateData& d = Data();
  for (int row = 0; row < 6; ++row) {
    // The same number becomes minimum and current value, so a fresh choice shows no added points
    // and undoes what was spent before.
    d.minimums[row] = c.attributes[row];
    Wr16(d.record, charrec::kAttributes[row], c.attributes[row]);
  }
  Wr16(d.record, kFreePoints, c.freePoints);
  SetStep(15);
}

// Sends the working record's attributes, which already hold the latest plus or minus click.
void CWndMenuCharCreate::SendPreview(std::int32_t) {
  std::uint16_t attributes[6] = {};
  RowAttributes(Data().record, attributes);
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  Net_ExpectReply(0, 2021, static_cast<std::uint32_t>(serial_), 1);
  const auto m = pregame::EncodeCreateAttributes(App_GetSelectedCharId(), attributes);
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2020, &m, sizeof m, 0);
  SetStep(16);
}

void CWndMenuCharCreate::OnPreview(const std::uint8_t* data, std::int32_t length) {
  pregame::CreateAttributesResult a;
  if (!pregame::DecodeCreateAttributesResult(data, length, &a)) return;
  CharCreateData& d = Data();
  std::uint8_t* r = d.record;
  Wr32(r, kHp, a.hp);
  Wr32(r, kHpMax, a.hpMax);
  Wr32(r, kMp, a.mp);
  Wr32(r, kMpMax, a.mpMax);
  Wr32(r, kValue1672, a.record1672);
  // A maximum of 0 gives 0 percent.
  r[kHpPercent] = Percent(a.hp, a.hpMax);
  r[kMpPercent] = Percent(a.mp, a.mpMax);
  std::uint8_t* slot = App_GetSelectedCharacter();
  if (slot != nullptr) {
    // The flag and the two bytes at kValue25 belong to the slot. They are taken over first because
    // the copy below replaces the whole slot record and would otherwise lose what OnFlag stored.
    r[kFlag5] = slot[kFlag5];
    std::memcpy(r + kValue25, slot + kValue25, 2);
    std::memcpy(slot, r, kRecordBytes);
  }
  if (attributes_ != nullptr) attributes_->SetInputEnabled(1);
  // With the flag already set the looks can be shown at once. Without it, or without a slot, step
  // 19 asks the server first, and OnFlag ends the round.
  if (slot != nullptr && slot[kFlag5] != 0) {
    ShowLooks();
    SetStep(1);
  } else {
    SetStep(19);
  }
}

void CWndMenuCharCreate::SendFlag(std::int32_t) {
  serial_ = static_cast<std::int32_t>(Net_NextSerial());
  Net_ExpectReply(0, 2045, static_cast<std::uint32_t>(serial_), 1);
  const auto m = pregame::EncodeCreateFlag();
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2044, &m, sizeof m, 0);
  SetStep(20);
}

void CWndMenuCharCreate::OnFlag(const std::uint8_t* data, std::int32_t length) {
  pregame::CreateFlagResult f;
  if (!pregame::DecodeCreateFlagResult(data, length, &f)) return;
  if (std::uint8_t* slot = App_GetSelectedCharacter()) {
    // Written to the slot only; the next OnPreview carries both values back into the working
    // record.
    slot[kFlag5] = f.record5;
    Wr16(slot, kValue25, f.record25);
  }
  ShowLooks();
  SetStep(1);
}

void CWndMenuCharCreate::OnCreateReply(const std::uint8_t* data, std::int32_t length) {
  pregame::CreateResult c;
  if (!pregame::DecodeCreateResult(data, length, &c)) return;
  // Any result but 0 is a refusal: its text is shown and the window stays open for another try.
  if (c.result != 0) {
    MsgOk(pregame::CreateRefusalText(c.result), &CWndMenuCharCreate::BackToIdleOnOk);
    SetStep(10);
    return;
  }
  if (CharSelectSlot* slot = CharSel_GetSlot(CharSel_GetSelectedSlot())) {
    // The new id goes both beside the record and into it, so the two agree before the full record
    // arrives.
    slot->characterId = c.characterId;
    Wr32(slot->record, charrec::kId, c.characterId);
  }
  // The record request reuses the create's serial.
  Net_ExpectReply(0, 2033, static_cast<std::uint32_t>(serial_), 1);
  const auto m = pregame::EncodeCharacterIdRequest(c.characterId);
  Net_SendMessage(0, static_cast<std::uint32_t>(serial_), 2028, &m, sizeof m, 0);
  SetStep(18);
}

void CWndMenuCharCreate::OnRecord(const std::uint8_t* data, std::int32_t length) {
  if (data == nullptr || length <= 0) return;
  // Copies no more than the slot holds; a shorter message leaves the rest of the record as it was.
  if (std::uint8_t* slot = App_GetSelectedCharacter())
    std::memcpy(slot, data, static_cast<std::size_t>(std::min(length, kRecordBytes)));
  Win_View_StartFadeOut(2);
  SetStep(12);
}
