/*
 * Gives the calling thread the idle priority level, ignoring any failure.
 */
#include "capture/thread_priority.h"

#include <windows.h>

void run_below_normal_priority() { SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE); }
