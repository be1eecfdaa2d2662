// scriptasm: assembles script text into a compiled image, or lists an image as text.
//   scriptasm [-o out.bin] source.pasm
//   scriptasm -l image.bin

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/scriptasm/script_asm.h"

// True means the file could be opened, so an empty file gives true and an empty string. Binary
// mode matters for -l, where newline translation on some platforms would change the image's bytes.
static bool ReadAll(const char* path, std::string* out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

static int Usage(std::FILE* to, int status) {
  std::fprintf(to, "usage: scriptasm [-o out.bin] source.pasm | scriptasm -l image.bin\n");
  return status;
}

int main(int argc, char** argv) {
  bool list = false;
  const char* output = nullptr;
  const char* input = nullptr;
  // An -o takes the next argument as its value and skips it. Of several plain arguments the last
  // one becomes the input.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return Usage(stdout, 0);
    if (std::strcmp(argv[i], "-l") == 0) list = true;
    else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) output = argv[++i];
    else input = argv[i];
  }
  if (!input) return Usage(stderr, 2);
  std::string data;
  if (!ReadAll(input, &data)) {
    std::fprintf(stderr, "scriptasm: cannot read %s\n", input);
    return 1;
  }
  if (list) {
    std::string text = scriptasm::ListImage(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
  }
  std::string error;
  std::vector<uint8_t> image = scriptasm::Assemble(data, &error);
  // An empty vector is Assemble's failure signal. It cannot be mistaken for a result, because even
  // an empty source yields the 44-byte header.
  if (image.empty()) {
    std::fprintf(stderr, "%s: %s\n", input, error.c_str());
    return 1;
  }
  // Without -o the suffix is appended, not exchanged: menu.pasm becomes menu.pasm.bin.
  std::string out = output ? output : std::string(input) + ".bin";
  std::ofstream f(out, std::ios::binary);
  f.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // A failed open also leaves the stream in a failed state, so this one test covers the open and
  // the write.
  if (!f) {
    std::fprintf(stderr, "scriptasm: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
