#pragma once
// The player's readers and effects log to standard output as they work; a
// check writes nothing but its report, so their lines go nowhere while an
// object of this class lives.

#include <ostream>
#include <streambuf>

class quiet_output {
public:
  quiet_output();
  ~quiet_output();
  quiet_output(const quiet_output&) = delete;
  quiet_output& operator=(const quiet_output&) = delete;

private:
  class null_buffer : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
  };
  null_buffer nowhere;
  std::streambuf* saved;
};
