#pragma once
// The test server's default scenario: the sample account of tools/common/sample_account.h
// with two server lines (so the client shows its line choice), two characters and a probe
// status, served on the port the sample game's server.ini names.

#include "tools/testpeer/login_server.h"

namespace testpeer {

Scenario SampleScenario();

}  // namespace testpeer
