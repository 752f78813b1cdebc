// The processor class decides whether the paired (SIMD) pixel paths are used.
#pragma once

namespace tul {

// 1: no processor identification; 2: no MMX; 3: MMX; 4: MMX and conditional moves.
// Computed once.
int ProcessorClass();

// 1 for classes 3 and 4.
inline int UseMmxFor(int processor_class) { return processor_class >= 3 ? 1 : 0; }

}  // namespace tul
