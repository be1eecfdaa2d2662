// Least forms of the shape-table and shape-definition loaders, until the shape-table scripts
// land: nothing is read, as for a missing file. Weak, so the real definitions replace them.

#include <cstdint>

__attribute__((weak)) void Shape_LoadShapeTable(const char* path) { (void)path; }
__attribute__((weak)) void Shape_LoadShapeDefs(const char* path) { (void)path; }
