#pragma once
// A TCP client that never waits: connecting, sending and receiving each
// return at once with what could be done. One file per platform
// (tcp_client_posix.cpp, tcp_client_windows.cpp) implements this contract:
// - start(host, port): resolves the host (a numeric address is never
//   looked up) and begins a non-blocking connect; false when that failed
//   at once.
// - poll_connected(): connecting -> connected or failed, without waiting.
// - send_some(): how many bytes the system took (0 when it would block),
//   -1 when the connection is gone. Never raises a signal.
// - receive(): bytes read (0 when none are there), -1 when the peer closed
//   the connection or it failed.
// - close(): releases the socket; safe to call twice.

#include <cstddef>
#include <cstdint>
#include <string>

class tcp_client {
public:
  tcp_client() = default;
  ~tcp_client();
  tcp_client(const tcp_client&) = delete;
  tcp_client& operator=(const tcp_client&) = delete;

  enum class state { idle, connecting, connected, failed };

  bool start(const std::string& host, std::uint16_t port);
  state poll_connected();
  long send_some(const std::uint8_t* bytes, std::size_t size);
  long receive(std::uint8_t* buffer, std::size_t size);
  void close();

private:
  // The platform's socket handle; -1 for none (INVALID_SOCKET on Windows
  // is the same bits as an unsigned integer).
  std::intptr_t handle = -1;
  state current = state::idle;
};
