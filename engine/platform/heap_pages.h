#pragma once
// Puts the first stretch of the program's heap on huge pages. On a virtual machine every first
// touch of a fresh 4 KB page is a trip to the host (tens of microseconds); the client's start-up
// touches some tens of megabytes of new heap (decoded pictures, fonts, record tables, script
// images), so most of its time went to those faults. With the heap's first `reserveBytes` laid
// out at once and marked for huge pages, one fault brings in 2 MB.
//
// Call it first thing in `main`, before threads start. Best effort: where the C library or the
// system offers none of this (another allocator, a sanitizer's heap, huge pages turned off) the
// heap stays as it was. Returns true when the huge-page stretch is in place.

#include <cstddef>

namespace plat {

bool UseHugePagesForHeap(std::size_t reserveBytes);

// Once the start-up is over: the heap's stretch goes back to small pages and its free pages go
// back to the system. A huge page of which the start-up's passing blocks (decoded files, read
// buffers) used a part stayed whole in memory, 2 MB for perhaps a few kilobytes still in use;
// and with the stretch still marked, the kernel would gather such pages into huge ones again.
// Later growth of the heap is faulted in 4 KB at a time. Call it on the main thread between
// scenes; it does nothing where the huge-page stretch was never laid out (beyond handing free
// pages back).
void ReturnFreeHeapPages();

// What the game client passes.
inline constexpr std::size_t kClientHeapReserve = std::size_t{64} << 20;

}  // namespace plat
