#pragma once
// The sample game's help data: Data\helpex.txt for the help browser (five pages; the first has
// nine buttons so that Alt+M finds its ninth, the second one button, the third two; the ninth
// button opens a record of two menus whose first item names a destination on stage 1 and carries
// coloured texts long enough to wrap) and Data\taibai.txt with one box and one table, both in Big5.

#include <string>

namespace samplegame {

std::string SampleHelpFile();
std::string SampleTaibaiFile();
// Data\faq.xml: the quiz's question bank (three text questions, 101 to 103, and a picture
// question, 104), Big5.
std::string SampleFaqFile();

}  // namespace samplegame
