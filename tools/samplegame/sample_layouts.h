#pragma once
// The sample game's resource layouts: the layout file with the assistant's five page classes and
// the layout editor's class, the id-set file the pages' key slots read, and the name texts
// their titles name. Texts are written in UTF-8 and converted to Big5 here.

#include <string>
#include <vector>

#include "tools/samplegame/sample_screens.h"

namespace samplegame {

// data\resource_edit.ini (Big5, CR-LF lines).
std::string SampleLayoutFile();
// data\only_param_set2.txt: key 1 holds the potion 1010, key 2 the sword's items and both
// sample skills, key 3 links key 1 and adds magic 2.
std::string SampleIdSetFile();
// Name texts the layouts' "*<id>" titles and the assistant's tabs show.
const std::vector<SampleText>& LayoutNameTexts();

}  // namespace samplegame
