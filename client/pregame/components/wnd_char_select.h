#pragma once
// Window 10005: the component character select. It shows the three character slots the login
// filled (a figure and an info panel each), lets the player pick one, asks for the second
// password in its child window when the account has one, and then opens character creation
// (window 10006) for an empty slot or runs the chain that enters the world: the character's
// records from the login server, the game server's address, the game-server login and the
// scene request for the character's map. Its step table:
//
//   1 idle; 12/13 the second-password window answers; 14, 34 fade to creation; 15-23 the login
//   server's chain (2028, 2241, 2022, 2023, 2024, 2026, [2117], 2042); 24-27 the game server
//   (3001, 3002); 30, 31 into the world; 32 back to the login window; 9/26/29 failures.
//
// An error before the game-server login ends in a box whose OK makes the window usable again;
// one from the game-server login on fades out, ends the session and goes back to the login
// window. The slot records, the second-password text and its state are the pre-game session
// data (pregame_session.h, secpass_boxes.h). Main thread only.

#include <cstdint>

#include "client/pregame/components/ui_model.h"
#include "client/pregame/components/window_base.h"
#include "client/pregame/pregame_session.h"

class CWndSubInputSecPass;
class CWndSubChangeSecPass;

// The factory's type ids of the window's children.
inline constexpr std::int32_t kCharInfoPanelType = 1000501;
inline constexpr std::int32_t kInputSecPassType = 1000502;
inline constexpr std::int32_t kChangeSecPassType = 1000503;

// Child 1000501: one slot's frame, portrait, name and title, bars, level, map, job and the six
// attributes. Selected panels draw bright, the others dimmed.
class CUIPanelCharInfo : public KMWnd::CUIPanel, public CControlled {
 public:
  CUIPanelCharInfo(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);

  void OnCreate(const KMWnd::UIParams& params) override;
  void OnStateChange(std::int32_t state) override;

  void Fill(std::int32_t index, const CharSelectSlot* slot);
  void SetSelected(std::uint8_t selected);

  std::uint8_t IsSelected() const { return selected_; }
  KMWnd::CUIText* GetName() const { return name_; }
  KMWnd::CUIText* GetTitle() const { return title_; }
  KMWnd::CUIText* GetHpText() const { return hpText_; }
  KMWnd::CUIText* GetMpText() const { return mpText_; }
  KMWnd::CUIText* GetMapName() const { return mapName_; }
  KMWnd::CUIText* GetJobName() const { return jobName_; }
  KMWnd::CUIText* GetStat(int i) const { return i >= 0 && i < 6 ? stats_[i] : nullptr; }
  KMWnd::CUIShapeNumber* GetLevel() const { return level_; }
  KMWnd::CUIShapeNumber* GetExpPercent() const { return expPercent_; }
  KMWnd::CUIShape* GetHpBar() const { return hpBar_; }
  KMWnd::CUIShape* GetMpBar() const { return mpBar_; }
  KMWnd::CUIButton* GetButton(int i) const { return i >= 0 && i < 2 ? buttons_[i] : nullptr; }

 private:
  std::uint8_t selected_ = 0;
  KMWnd::CUIHead* portrait_ = nullptr;
  KMWnd::CUIText* name_ = nullptr;
  KMWnd::CUIText* title_ = nullptr;
  KMWnd::CUIShape* badge_ = nullptr;
  KMWnd::CUIText* badgeValue_ = nullptr;
  KMWnd::CUIShape* hpBar_ = nullptr;
  KMWnd::CUIText* hpText_ = nullptr;
  KMWnd::CUIShape* mpBar_ = nullptr;
  KMWnd::CUIText* mpText_ = nullptr;
  KMWnd::CUIShape* levelBar_ = nullptr;
  KMWnd::CUIShapeNumber* level_ = nullptr;
  KMWnd::CUIShapeNumber* expPercent_ = nullptr;
  KMWnd::CUIButton* buttons_[2] = {};
  KMWnd::CUIText* labels_[8] = {};
  KMWnd::CUIText* mapName_ = nullptr;
  KMWnd::CUIText* jobName_ = nullptr;
  KMWnd::CUIText* stats_[6] = {};
  std::int32_t badgeShape_ = -1;
};

class CWndMenuCharSelect : public KMWnd::CWndMenuBase {
 public:
  // The six buttons, top to bottom.
  enum Button { kEnter = 0, kCreate = 1, kThird = 2, kFourth = 3, kFifth = 4, kBack = 5 };

  CWndMenuCharSelect(KMWnd::CUIObject* parent, const KMWnd::UIParams& params);

  void OnCreate(const KMWnd::UIParams& params) override;
  bool OnNotify(const KMWnd::UIEvent& event, KMWnd::CUIObject* source) override;
  void OnFirstOpen() override;
  void OnOpen() override;
  void OnClosed() override;
  void OnRestart() override;

  void SelectSlot(std::int32_t slot);
  void RefreshSlots();
  void RefreshButtons();

  // Button actions.
  void EnterGame(KMWnd::CUIComponentBase* sender);
  void CreateCharacter(KMWnd::CUIComponentBase* sender);
  void BackToLogin(KMWnd::CUIComponentBase* sender);
  void ChangeSecPass(KMWnd::CUIComponentBase* sender);
  // OK callbacks of the error boxes.
  void RestartOnOk();
  void QuitOnOk();

  KMWnd::CUIButton* GetButton(int i) const { return i >= 0 && i < 6 ? buttons_[i] : nullptr; }
  KMWnd::CUIModel* GetModel(int i) const { return i >= 0 && i < 3 ? models_[i] : nullptr; }
  CUIPanelCharInfo* GetPanel(int i) const { return i >= 0 && i < 3 ? panels_[i] : nullptr; }
  CWndSubInputSecPass* GetInputWindow() const { return input_; }
  CWndSubChangeSecPass* GetChangeWindow() const { return change_; }
  std::int32_t GetSerial() const { return serial_; }

 private:
  // Takes a new serial, arms `replyCode` with it and sends `code` with it.
  void Request(std::int32_t code, std::int32_t replyCode, const void* payload, std::int32_t length);
  void RequestById(std::int32_t code, std::int32_t replyCode);
  void SendGameServerRequest();

  // Step actions.
  void Failed(std::int32_t);
  void WaitSecPassEnter(std::int32_t);
  void WaitSecPassCreate(std::int32_t);
  void FadeToCreate(std::int32_t);
  void OpenCreate(std::int32_t);
  void RequestRecord(std::int32_t);
  void GameLogin(std::int32_t);
  void GameFailed(std::int32_t);
  void GameRefused(std::int32_t);
  void WaitCheckUid(std::int32_t);
  void EnterMap(std::int32_t);
  void CloseAfterFade(std::int32_t);
  void BackAfterFade(std::int32_t);
  // Reply handlers.
  void OnRecord(const std::uint8_t* data, std::int32_t length);
  void OnStateBlock(const std::uint8_t* data, std::int32_t length);
  void OnSkills(const std::uint8_t* data, std::int32_t length);
  void OnBag(const std::uint8_t* data, std::int32_t length);
  void OnStore(const std::uint8_t* data, std::int32_t length);
  void OnMissions(const std::uint8_t* data, std::int32_t length);
  void OnArmy(const std::uint8_t* data, std::int32_t length);
  void OnAddress(const std::uint8_t* data, std::int32_t length);
  void OnGameLogin(const std::uint8_t* data, std::int32_t length);

  std::int32_t serial_ = -1;
  KMWnd::CUIButton* buttons_[6] = {};
  KMWnd::CUIModel* models_[3] = {};
  CUIPanelCharInfo* panels_[3] = {};
  CWndSubChangeSecPass* change_ = nullptr;
  CWndSubInputSecPass* input_ = nullptr;
  std::uint32_t gameServerValue_ = 0;
  std::uint32_t connectStart_ = 0;  // tick the game-server connection was asked for
};
