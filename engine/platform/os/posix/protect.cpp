#include "engine/platform/os/protect.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/os/shared_file.h"

namespace os {

namespace {

constexpr std::string_view kPrefix = "QV1";
constexpr std::size_t kNonce = 12, kTag = 16, kKey = 32;
// Secrets of the auto-login file are at most a few dozen bytes; anything longer is not ours.
constexpr std::size_t kMaxStored = 4096;

using Key = std::array<unsigned char, kKey>;

std::string KeyFolder() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/qrvo";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config/qrvo";
  return {};
}

bool ReadKey(const std::string& path, Key& key) {
  const int fd = OpenRegular(path, O_RDONLY);
  if (fd < 0) return false;
  unsigned char buf[kKey + 1];
  std::size_t got = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
    if (got == sizeof buf) break;
  }
  ::close(fd);
  if (got != kKey) return false;
  std::memcpy(key.data(), buf, kKey);
  return true;
}

// The user's key; made when `make` and missing.
bool LoadKey(bool make, Key& key) {
  const std::string folder = KeyFolder();
  if (folder.empty()) return false;
  const std::string path = folder + "/qvconfig.key";
  if (ReadKey(path, key)) return true;
  if (!make) return false;
  // Make the folders (the parent may be missing on a fresh account).
  const std::size_t slash = folder.rfind('/');
  if (slash != std::string::npos && slash > 0) ::mkdir(folder.substr(0, slash).c_str(), 0700);
  ::mkdir(folder.c_str(), 0700);
  Key fresh{};
  if (RAND_bytes(fresh.data(), static_cast<int>(kKey)) != 1) return false;
  // Written under a private name, then linked to the real one: a second process making the key at
  // the same moment loses the link and reads the winner's key.
  const std::string temp = path + "." + std::to_string(::getpid()) + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool written = ::write(fd, fresh.data(), kKey) == static_cast<ssize_t>(kKey) && ::fsync(fd) == 0;
  ::close(fd);
  if (written) ::link(temp.c_str(), path.c_str());
  ::unlink(temp.c_str());
  return ReadKey(path, key);
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::vector<unsigned char>& in) {
  std::string out;
  out.reserve((in.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < in.size(); i += 3) {
    const std::uint32_t n = (static_cast<std::uint32_t>(in[i]) << 16) |
                            (i + 1 < in.size() ? static_cast<std::uint32_t>(in[i + 1]) << 8 : 0u) |
                            (i + 2 < in.size() ? static_cast<std::uint32_t>(in[i + 2]) : 0u);
    out += kAlphabet[(n >> 18) & 63];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < in.size() ? kAlphabet[(n >> 6) & 63] : '=';
    out += i + 2 < in.size() ? kAlphabet[n & 63] : '=';
  }
  return out;
}

int Sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict: whole quartets, padding only at the end, no other characters, unused bits zero.
bool FromBase64(std::string_view in, std::vector<unsigned char>& out) {
  out.clear();
  if (in.empty() || in.size() % 4 != 0) return false;
  for (std::size_t i = 0; i < in.size(); i += 4) {
    const bool last = i + 4 == in.size();
    int v[4];
    int pad = 0;
    for (int k = 0; k < 4; ++k) {
      const char c = in[i + k];
      if (c == '=' && last && k >= 2) {
        v[k] = 0;
        ++pad;
        continue;
      }
      if (pad > 0) return false;
      v[k] = Sextet(c);
      if (v[k] < 0) return false;
    }
    const std::uint32_t n = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                            (static_cast<std::uint32_t>(v[2]) << 6) | static_cast<std::uint32_t>(v[3]);
    if ((pad == 1 && (n & 0xff) != 0) || (pad == 2 && (n & 0xffff) != 0)) return false;
    out.push_back(static_cast<unsigned char>(n >> 16));
    if (pad < 2) out.push_back(static_cast<unsigned char>(n >> 8));
    if (pad < 1) out.push_back(static_cast<unsigned char>(n));
  }
  return true;
}

struct CipherContext {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

std::string ProtectText(std::string_view plain, std::string_view purpose) {
  if (plain.empty()) return {};
  Key key{};
  if (!LoadKey(true, key)) return {};
  std::vector<unsigned char> out(kPrefix.size() + kNonce + plain.size() + kTag);
  std::memcpy(out.data(), kPrefix.data(), kPrefix.size());
  unsigned char* nonce = out.data() + kPrefix.size();
  unsigned char* body = nonce + kNonce;
  if (RAND_bytes(nonce, static_cast<int>(kNonce)) != 1) return {};
  CipherContext c;
  int len = 0;
  bool ok = c.ctx != nullptr && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
            EVP_EncryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(purpose.data()),
                              static_cast<int>(purpose.size())) == 1 &&
            EVP_EncryptUpdate(c.ctx, body, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1 &&
            EVP_EncryptFinal_ex(c.ctx, body + len, &len) == 1 &&
            EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag), body + plain.size()) == 1;
  std::string text = ok ? Base64(out) : std::string();
  OPENSSL_cleanse(key.data(), key.size());
  OPENSSL_cleanse(out.data(), out.size());
  return text;
}

bool UnprotectText(std::string_view stored, std::string_view purpose, std::string& plain) {
  plain.clear();
  if (stored.size() > kMaxStored || stored.size() < 4 || stored.substr(0, 4) != "UVYx") return false;  // "QV1"
  std::vector<unsigned char> raw;
  if (!FromBase64(stored, raw) || raw.size() < kPrefix.size() + kNonce + kTag) return false;
  if (std::memcmp(raw.data(), kPrefix.data(), kPrefix.size()) != 0) return false;
  Key key{};
  if (!LoadKey(false, key)) return false;
  const unsigned char* nonce = raw.data() + kPrefix.size();
  const unsigned char* body = nonce + kNonce;
  const std::size_t bodyLen = raw.size() - kPrefix.size() - kNonce - kTag;
  std::vector<unsigned char> tag(body + bodyLen, body + bodyLen + kTag);
  std::vector<unsigned char> out(bodyLen + 16);
  CipherContext c;
  int len = 0, tail = 0;
  const bool ok = c.ctx != nullptr && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, key.data(), nonce) == 1 &&
                  EVP_DecryptUpdate(c.ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(purpose.data()),
                                    static_cast<int>(purpose.size())) == 1 &&
                  EVP_DecryptUpdate(c.ctx, out.data(), &len, body, static_cast<int>(bodyLen)) == 1 &&
                  EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), tag.data()) == 1 &&
                  EVP_DecryptFinal_ex(c.ctx, out.data() + len, &tail) == 1;
  OPENSSL_cleanse(key.data(), key.size());
  if (ok) plain.assign(reinterpret_cast<const char*>(out.data()), static_cast<std::size_t>(len + tail));
  OPENSSL_cleanse(out.data(), out.size());
  return ok;
}

std::string UnprotectOrKeep(std::string_view stored, std::string_view purpose) {
  std::string plain;
  if (UnprotectText(stored, purpose, plain)) return plain;
  return std::string(stored);
}

}  // namespace os
