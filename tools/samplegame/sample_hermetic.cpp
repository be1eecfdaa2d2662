// The sample game's hermetic soldier change (see sample_hermetic.h).

#include "tools/samplegame/sample_hermetic.h"

namespace samplegame {

std::string SampleChangeItemTable() {
  return "; Two soldier cards of soldier 7 (the service NPC's 2202) change into the elite card 2204\r\n"
         "; from level 5, with a refining stone in the bag.\r\n"
         "[CNPC_ChangeItem]\r\ncode = 1\r\ndov_code = 7\r\ndov_level = 5\r\nitem_code = 2204\r\n"
         "new_job_item = 48725\r\n";
}

}  // namespace samplegame
