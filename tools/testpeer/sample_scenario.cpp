/*
 * Fills a fresh scenario from the shared account constants and two fixed characters, so each
 * caller gets its own copy to change.
 */
#include "tools/testpeer/sample_scenario.h"

#include "tools/common/sample_account.h"

namespace testpeer {

Scenario SampleScenario() {
  Scenario s;
  s.account = sampleaccount::kAccount;
  s.password = sampleaccount::kPassword;
  s.lines = 2;
  s.loads = {30, 80};
  s.status = {30, 80};
  s.characters.push_back({1001, "Alpha", 0, 0, 0});
  s.characters.push_back({1002, "Beta", 0, 0, 0});
  return s;
}

}  // namespace testpeer
