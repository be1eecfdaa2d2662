#pragma once
// Small helpers the client shares across its windows.

// Makes a player-chosen text usable as one file name, in place: the characters Windows
// refuses in names (@ ? / : * " < > |) and the folder separator "\" become "_", and a
// leading "." becomes "_", so a name sent by the server can never climb out of the
// folder it is stored in (Log\, Face\ ...). Double-byte characters are kept whole.
void Text_SanitizeFileName(char* text);
