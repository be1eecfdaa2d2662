#pragma once
// The probe's form: a form of the client's form toolkit on the message box's picture (320 x 180,
// centred on 1024 x 768) that slides in from above, can be dragged, and logs what reaches it, so
// scenarios can follow the toolkit:
//   button 1 asks a number (1..99) and button 2 a yes/no question (each logs when refused);
//   the answers (655500) are logged with their wparam and lparam;
//   it listens to listener 10 (message 4187) and logs each packet with its length and bytes;
//   a three-line edit box of ten bytes a line at (20, 50) (`form dump` shows its lines).
// And the name box (menu 24) opened with a callback that logs (text, result) and answers as told.

#include <cstdint>
#include <string>

namespace uiprobe {

// The open function handed to the menu registry (argument unused).
void* OpenProbeForm(void* argument);
// Forms, listeners, the pending question and the probe form's edit lines.
std::string DescribeForms();
// The probe form asks its number (or yes/no) question as its buttons do; false without the form.
bool AskFromProbeForm(bool number);
// Form_DestroyAll, logged.
void DestroyAllForms();
// Opens menu 24 with the logging callback answering `answer`; false when it did not open.
bool OpenNameBox(std::int32_t answer);
// The name box's field (or "not open").
std::string DescribeNameBox();

}  // namespace uiprobe
