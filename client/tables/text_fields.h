#pragma once
// Fixed text fields of records and messages: a text is cut on a Big5 character boundary (a
// lead byte 0x81-0xFE never loses its trail byte) and always terminated. Pure functions, any
// thread.

// Copies a text into a field of `size` bytes (terminator included) without splitting a
// double-byte character; answers the bytes kept. A null text copies as the empty text.
int Net_CopyTextField(char* destination, const char* text, int size);
// The same, with the single-byte letters a-z turned into capitals.
int Net_CopyTextFieldUpper(char* destination, const char* text, int size);
