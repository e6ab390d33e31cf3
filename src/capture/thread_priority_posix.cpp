/*
 * Moves the calling thread to the SCHED_IDLE policy, and does nothing where that is undefined.
 */
#include "capture/thread_priority.h"

#include <pthread.h>
#include <sched.h>

void run_below_normal_priority() {
#ifdef SCHED_IDLE
  sched_param parameters{};
  parameters.sched_priority = 0;
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
#endif
}
