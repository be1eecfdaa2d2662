#pragma once
// Window 10006: the component character creation, opened by character select for the selected
// empty slot. The player picks a job and a sex (each choice asks the login server for the
// starting attributes and free points, 2018 -> 2019), spends the points with the plus and minus
// buttons (each change asks for the HP and MP preview, 2020 -> 2021, and the first preview for
// the figure's variant, 2044 -> 2045), types a name and creates the character (2010 -> 2011,
// then its record, 2028 -> 2033). Cancel or a creation done fades back to character select.
// The choice, the minimums, the record being built and the name are the creation data of the
// pre-game session (App_GetCreateData), reset each time the window opens. Main thread only.

#include <cstdint>

#include "client/pregame/components/ui_editbox.h"
#include "client/pregame/components/window_base.h"

// The factory's type ids of the window's panels.
inline constexpr std::int32_t kCreateCharModelType = 1000601;
inline constexpr std::int32_t kCreateCharJobExplainType = 1000602;
inline constexpr std::int32_t kCreateCharAttributeType = 1000603;

// Sex choice and the animated figure.
class CUIPanelCreateCharModel : public KMWnd::CUIPanel, public CControlled {
 public:
  CUIPanelCreateCharModel(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);
  void OnCreate(const KMWnd::UIParams& params) override;

  void ShowSex(std::int32_t sex);
  void ShowFigure(std::int32_t sex, std::int32_t job);

  KMWnd::CUIButton* GetSexButton(int sex) const { return sex == 1 ? male_ : sex == 2 ? female_ : nullptr; }
  KMWnd::CUIAnimSprite* GetFigure() const { return figure_; }

 private:
  KMWnd::CUIAnimSprite* figure_ = nullptr;
  KMWnd::CUIButton* male_ = nullptr;
  KMWnd::CUIButton* female_ = nullptr;
};

// The job's picture and explanation.
class CUIPanelCreateCharJobExplain : public KMWnd::CUIPanel, public CControlled {
 public:
  CUIPanelCreateCharJobExplain(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);
  void OnCreate(const KMWnd::UIParams& params) override;

  void ShowJob(std::int32_t sex, std::int32_t job);

  KMWnd::CUIShape* GetPicture() const { return picture_; }
  KMWnd::CUIText* GetExplanation() const { return text_; }

 private:
  KMWnd::CUIShape* picture_ = nullptr;
  KMWnd::CUIText* text_ = nullptr;
};

// Portrait, name entry, HP and MP preview, the six attributes with minus and plus buttons.
class CUIPanelCreateCharAttribute : public KMWnd::CUIPanel, public CControlled {
 public:
  CUIPanelCreateCharAttribute(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);
  void OnCreate(const KMWnd::UIParams& params) override;

  void ShowFace(std::int32_t sex, std::int32_t job);
  void ShowAttributes();

  KMWnd::CUIEditBox* GetNameEntry() const { return name_; }
  KMWnd::CUIButton* GetMinus(int row) const { return row >= 0 && row < 6 ? minus_[row] : nullptr; }
  KMWnd::CUIButton* GetPlus(int row) const { return row >= 0 && row < 6 ? plus_[row] : nullptr; }
  KMWnd::CUIText* GetValue(int row) const { return row >= 0 && row < 6 ? values_[row] : nullptr; }
  KMWnd::CUIText* GetHpText() const { return hpText_; }
  KMWnd::CUIText* GetMpText() const { return mpText_; }
  KMWnd::CUIText* GetFreePoints() const { return points_; }
  KMWnd::CUIShape* GetPortrait() const { return portrait_; }
  KMWnd::CUIShape* GetAddedBar(int row) const { return row >= 0 && row < 6 ? added_[row] : nullptr; }

 private:
  KMWnd::CUIShape* portrait_ = nullptr;
  KMWnd::CUIEditBox* name_ = nullptr;
  KMWnd::CUIText* hpText_ = nullptr;
  KMWnd::CUIText* mpText_ = nullptr;
  KMWnd::CUIShape* hpBar_ = nullptr;
  KMWnd::CUIShape* mpBar_ = nullptr;
  KMWnd::CUIShape* base_[6] = {};
  KMWnd::CUIShape* added_[6] = {};
  KMWnd::CUIText* values_[6] = {};
  KMWnd::CUIButton* minus_[6] = {};
  KMWnd::CUIButton* plus_[6] = {};
  KMWnd::CUIText* points_ = nullptr;
};

class CWndMenuCharCreate : public KMWnd::CWndMenuBase {
 public:
  CWndMenuCharCreate(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);

  void OnCreate(const KMWnd::UIParams& params) override;
  void OnFirstOpen() override;
  void OnOpen() override;
  void OnClosed() override;

  void ChooseJob(std::int32_t job);
  void ChooseSex(std::int32_t sex);
  void IncreaseAttribute(std::int32_t row);
  void DecreaseAttribute(std::int32_t row);
  void SubmitCreate(KMWnd::CUIComponentBase* sender);
  void CancelCreate(KMWnd::CUIComponentBase* sender);
  void BackToIdleOnOk();

  // The number of jobs the game offers (set-value record 4; 6 without one).
  static std::int32_t JobCount();

  KMWnd::CUIButton* GetJobButton(int job) const { return job >= 1 && job <= 6 ? jobs_[job - 1] : nullptr; }
  KMWnd::CUIButton* GetCreateButton() const { return create_; }
  KMWnd::CUIButton* GetCancelButton() const { return cancel_; }
  CUIPanelCreateCharModel* GetModelPanel() const { return model_; }
  CUIPanelCreateCharJobExplain* GetJobPanel() const { return job_; }
  CUIPanelCreateCharAttribute* GetAttributePanel() const { return attributes_; }
  std::int32_t GetSerial() const { return serial_; }

 private:
  // The button commands: their argument is the job, the sex or the row.
  void OnJobCommand(KMWnd::CUIComponentBase* sender, KMWnd::CParam* args);
  void OnSexCommand(KMWnd::CUIComponentBase* sender, KMWnd::CParam* args);
  void OnPlusCommand(KMWnd::CUIComponentBase* sender, KMWnd::CParam* args);
  void OnMinusCommand(KMWnd::CUIComponentBase* sender, KMWnd::CParam* args);
  void Bind(KMWnd::CUIButton* button, void (CWndMenuCharCreate::*method)(KMWnd::CUIComponentBase*, KMWnd::CParam*),
            std::int32_t value);
  void SendChoice();
  void ShowLooks();

  // Steps and reply handlers.
  void Failed(std::int32_t);
  void AfterCancel(std::int32_t);
  void AfterCreate(std::int32_t);
  void SendPreview(std::int32_t);
  void SendFlag(std::int32_t);
  void OnChoice(const std::uint8_t* data, std::int32_t length);
  void OnPreview(const std::uint8_t* data, std::int32_t length);
  void OnCreateReply(const std::uint8_t* data, std::int32_t length);
  void OnRecord(const std::uint8_t* data, std::int32_t length);
  void OnFlag(const std::uint8_t* data, std::int32_t length);

  std::int32_t serial_ = -1;
  KMWnd::CUIButton* jobs_[6] = {};
  KMWnd::CUIButton* create_ = nullptr;
  KMWnd::CUIButton* cancel_ = nullptr;
  CUIPanelCreateCharModel* model_ = nullptr;
  CUIPanelCreateCharJobExplain* job_ = nullptr;
  CUIPanelCreateCharAttribute* attributes_ = nullptr;
};
