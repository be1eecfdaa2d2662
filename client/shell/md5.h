#pragma once
// MD5 digests (RFC 1321) returned as 32 lower-case hexadecimal digits. There is one digest
// context and one result text for the whole process: every call starts a new digest and the
// returned text stays valid until the next call overwrites it. Main thread only.

#include <cstdint>

void Text_Md5Init();
void Text_Md5Update(const void* data, std::uint32_t length);
const char* Text_Md5Final();
const char* Text_Md5Hex(const void* data, std::uint32_t length);
// A file that cannot be opened gives the digest of no bytes.
const char* Text_Md5File(const char* path);
