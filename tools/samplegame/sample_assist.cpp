/*
 * Builds the texts that give the sample game's assistant its remedies, and writes one assistant
 * profile to disk. The status text, the item records and the name texts draw on the same item and
 * name constants, so a code changed there stays the same in all three. The profile writer uses the
 * live settings object as its workspace: it fills in the defaults, lays the requested switches
 * over them, saves, and puts the earlier settings back.
 */
#include "tools/samplegame/sample_assist.h"

#include "client/assistant/settings.h"
#include "tools/samplegame/sample_game.h"

namespace samplegame {

std::string SampleStatusItemFile() {
  return "# What helps against which effect: i item, m magic.\r\n"
         "ATK=i" + std::to_string(kSampleMightItem) + "\r\n"
         "~POI=i" + std::to_string(kSampleCureItem) + "\r\n";
}

void AddSampleAssistFiles(std::vector<paktool::Entry>* entries) {
  entries->push_back({"data\\ai_status_item.txt", SampleStatusItemFile()});
}

std::string SampleAssistItems() {
  return "; The cure of the poison, used at once on the user.\r\n"
         "[item]\r\ncode = " + std::to_string(kSampleCureItem) + "\r\nname = " + std::to_string(kSampleCureName) +
         "\r\ncost = 10\r\n"
         "; The assistant script's potion, used at once on the user.\r\n"
         "[item]\r\ncode = " + std::to_string(kSampleHealItem) + "\r\nname = " + std::to_string(kSampleHealName) +
         "\r\ncost = 20\r\n"
         "; The attack-up potion, used at once on the user.\r\n"
         "[item]\r\ncode = " + std::to_string(kSampleMightItem) + "\r\nname = " + std::to_string(kSampleMightName) +
         "\r\ncost = 30\r\n";
}

const std::vector<SampleText>& AssistNameTexts() {
  static const std::vector<SampleText> kTexts = {
      {kSampleCureName, "解毒藥"},
      {kSampleHealName, "療傷藥"},
      {kSampleMightName, "力量藥"},
      // Alt+P's line in the chat as it switches the assistant on or off.
      {5005092, "內掛已開啟"},
      {5005093, "內掛已關閉"},
  };
  return kTexts;
}

bool WriteRoadAssistProfile(const std::string& directory, const char* characterName, bool cure, bool invite,
                            bool revive) {
  // A copy by value, because s below refers to the live settings, which the defaults and switches
  // overwrite.
  const AssistSettings kept = Assist_Settings();
  AssistSettings& s = Assist_Settings();
  Assist_SetProfileDefaults(s);
  if (cure) {
    s.buffFlags |= 0x1u;
    s.selfBuffList[0] = AssistSlot{1, 0, static_cast<std::uint16_t>(kSampleCureItem)};
  }
  if (invite) {
    s.runFlags |= 0x800000u;
    s.inviteFlag = 1;
  }
  // Revives fallen players where they fall, as Gamma's shipped profile does.
  if (revive) {
    s.runFlags |= 0x40000000u;
    s.reviveMode = 0;
  }
  const bool written = Assist_SaveProfileIn(directory, kSampleServerId, characterName);
  // Put back before the result is returned, so a save that reports failure leaves the live
  // settings as they were too.
  s = kept;
  return written;
}

}  // namespace samplegame
