#include <cstdio>

int main() {
  std::puts("online: start-up is not built yet");
  return 0;
}
