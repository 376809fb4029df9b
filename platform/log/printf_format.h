// The format checking of the program's printf-style functions. GCC on Windows checks
// "printf" against the system C library's older rules (no %zu); the Windows build uses the
// C99 printf instead and names that dialect (TORQ_PRINTF_FORMAT=gnu_printf, set by its
// toolchain settings), which other compilers do not know.
#pragma once

#ifndef TORQ_PRINTF_FORMAT
#define TORQ_PRINTF_FORMAT printf
#endif
