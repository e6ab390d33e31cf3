#pragma once
// Ctrl-C and `kill` end the demo the way ESC does. The handler only raises a
// flag; the frame loop and the loading steps look at it.

// Installs the handler for SIGINT and SIGTERM. Blocking calls interrupted by
// them return instead of being restarted, so a stuck open lets go.
void install_stop_signal_handlers();
// True once SIGINT or SIGTERM has arrived.
bool stop_signal_received();
