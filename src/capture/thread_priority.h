#pragma once
// The calling thread gives way to every thread of normal priority: it
// runs only on cores that would otherwise be idle. For work that must not
// hold back the drawing; a failure to lower it leaves it as it was.
void run_below_normal_priority();
