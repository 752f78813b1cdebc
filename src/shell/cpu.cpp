/*
 * Sorts the processor into a class by MMX and cmov support; non-x86 builds always get 1.
 */
#include "shell/cpu.h"

namespace tul {

int ProcessorClass() {
  static const int cls = [] {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("mmx")) return 2;
    return __builtin_cpu_supports("cmov") ? 4 : 3;
#else
    return 1;
#endif
  }();
  return cls;
}

}  // namespace tul
