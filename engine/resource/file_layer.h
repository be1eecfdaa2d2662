#pragma once
// The engine's one name space for files: a name that begins with "@:" or "#:" (optionally
// followed by one "\") names an entry of the mounted pack archives; any other name is a disk
// path of the platform layer. The handle that comes back works with the same read, seek,
// size and close calls either way; the boot installs these operations as the platform's file
// callbacks so that every reader reaches the archives alike.

#include <cstddef>
#include <cstdint>

#include "engine/resource/pak.h"

// An open archive entry ((30000..30019) | 0x8000) or a platform disk handle; -1 is failure.
using PackFileHandle = std::int32_t;

bool Pak_IsArchivePath(const char* name);

PackFileHandle Pak_OpenFile(const char* name, std::int32_t mode);  // 0 read, 1 write, 2 both
PackFileHandle Pak_CreateFile(const char* name, std::uint32_t flags);
PackFileHandle Pak_CreateFileAlt(const char* name, std::uint32_t flags);
std::int32_t Pak_CloseFile(PackFileHandle handle);
std::int32_t Pak_CloseFileAlt(PackFileHandle handle);
std::int32_t Pak_ReadFile(PackFileHandle handle, void* buffer, std::uint32_t count);
std::int32_t Pak_WriteFile(PackFileHandle handle, const void* data, std::uint32_t count);
// A read-only view of the first `bytes` bytes of a disk file (see Plat_MapFileView); null for
// an archive entry (whose bytes may be packed) or a file that cannot be viewed.
const void* Pak_MapFileView(PackFileHandle handle, std::uint32_t bytes);
// Size; 0xFFFFFFFF (-1) for a handle that is no open entry.
std::uint32_t Pak_GetFileSize(PackFileHandle handle);
// New position; 0xFFFFFFFF (-1) on failure.
std::uint32_t Pak_SeekFile(PackFileHandle handle, std::int32_t offset, std::int32_t origin);
std::int32_t Pak_DeleteFile(const char* name);
std::int32_t Pak_MoveFile(const char* oldName, const char* newName);

// One search at a time, in the archives or on disk. outName holds kPlatMaxPath (260) bytes.
std::int32_t Pak_FindFirstFile(const char* pattern, std::uint32_t mask, char* outName);
std::int32_t Pak_FindNextFile(char* outName);
// As above, but the found name comes back behind the pattern's drive and directory.
std::int32_t Pak_FindFirstPath(const char* pattern, std::uint32_t mask, char* outPath);
std::int32_t Pak_FindNextPath(char* outPath);

std::int32_t Pak_GetOpenFileCount();

// Thin forwards to the archive layer.
std::int32_t Pak_UnmountArchive(std::int32_t archive);
std::int32_t Pak_CreateScrambledArchive(const char* path);
// Appends an archive file to an executable followed by the executable's former size.
std::int32_t Pak_AppendToExecutable(const char* executablePath, const char* archivePath);

// Installs the operations above as the platform's file callbacks.
void Pak_InstallFileCallbacks();

// Cuts `path` at its last "." (if any) and appends `extension`; never writes past `size`
// bytes (a result that does not fit leaves the path unchanged and answers false).
bool Plat_ReplaceExtension(char* path, std::size_t size, const char* extension);
// Deletes any file of the new name, then renames the file to it (the target without its
// directory part, so relative to the current directory). The rename's result.
std::int32_t Plat_RenameToExtension(const char* path, const char* extension);
