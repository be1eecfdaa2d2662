#pragma once
// Per-user protection of short secrets kept in shared text files (the passwords of the
// auto-login file): the stand-in for the desktop's per-user data protection. A protected value
// is printable base64 of "QV1" | nonce (12 bytes) | AES-256-GCM ciphertext | tag (16 bytes),
// authenticated together with a purpose word (the file's key name), under a 32-byte random key
// kept in a file only this user can read: $XDG_CONFIG_HOME/qrvo/qvconfig.key (else
// ~/.config/qrvo/qvconfig.key), made on first use with mode 0600 in a 0700 folder.
//
// Threading: any thread; the key file is made with an exclusive create, so two processes
// that make it at once end up with the same key.

#include <string>
#include <string_view>

namespace os {

// The protected form of `plain` for `purpose`; an empty text stays empty. Empty as well when
// no key can be read or made (the caller then keeps nothing rather than the clear text).
std::string ProtectText(std::string_view plain, std::string_view purpose);

// The clear text of a protected value, or false when `stored` is not one of ours (wrong prefix,
// not strict base64, too short, other key or purpose, altered bytes).
bool UnprotectText(std::string_view stored, std::string_view purpose, std::string& plain);

// What a reader of the file takes: the clear text of a protected value, or `stored` itself when
// it is not one of ours (a plain value written by hand is read as it stands and sealed at the
// next save).
std::string UnprotectOrKeep(std::string_view stored, std::string_view purpose);

}  // namespace os
