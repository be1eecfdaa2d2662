#pragma once
// The probe's view of the mail forms (`mail dump`).

#include <string>

namespace uiprobe {

// The open receive and send forms (rows, selection, boxes, batch) and the backup files.
std::string DescribeMailForms();

}  // namespace uiprobe
