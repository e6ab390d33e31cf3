// The sync editor's address as --sync takes it, and the track file names
// an editor's save may write.

#include <gtest/gtest.h>

#include "watch/sync_editor_link.h"

namespace {

// Runs each text through parse_sync_address and compares the verdict, then the host and port; a
// refused text must also leave the caller's host as it was.
TEST(sync_editor_address, takes_host_and_port_a_port_alone_or_nothing) {
  struct address_case {
    const char* text;
    bool valid;
    const char* host;
    std::uint16_t port;
  };
  // The last colon splits host from port, so "::1:1338" gives host "::1" and port 1338. Ports 0
  // and 65536 fall just outside the accepted range.
  const address_case cases[] = {
      {"", true, "127.0.0.1", 1338},
      {"1339", true, "127.0.0.1", 1339},
      {"10.0.0.5:1338", true, "10.0.0.5", 1338},
      {"localhost:65535", true, "localhost", 65535},
      {"::1:1338", true, "::1", 1338},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:65536", false, "", 0},
      {"127.0.0.1:", false, "", 0},
      {":1338", false, "", 0},
      {"host:12x", false, "", 0},
      {"-5", false, "", 0},
      {"0001338", false, "", 0},
  };
  for (const address_case& c : cases) {
    // Starting values that no case expects, so an output left unwritten on success shows up as a
    // mismatch.
    std::string host = "unset";
    std::uint16_t port = 7;
    EXPECT_EQ(parse_sync_address(c.text, host, port), c.valid) << c.text;
    if (!c.valid) {
      EXPECT_EQ(host, "unset") << c.text;
      continue;
    }
    EXPECT_EQ(host, c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

TEST(sync_editor_address, a_save_writes_only_inside_the_demo_folder) {
  // Two dots inside a longer name, as in "..x" or "a..b", are not a step to the parent.
  for (const char* inside : {"data/sync/demo_x.track", "demo_x.track", "data/..x/a..b.track", "./d_x.track"}) {
    EXPECT_TRUE(stays_in_demo_folder(inside)) << inside;
  }
  // Backslashes and drive prefixes must be refused on every platform, and so must "data/sync/..",
  // although it resolves to "data".
  for (const char* outside : {"/tmp/demo_x.track", "../demo_x.track", "data/../../x.track", "data/sync/..",
                              "\\\\server\\share\\x.track", "data\\..\\..\\x.track", "C:/x.track", "c:x.track",
                              ""}) {
    EXPECT_FALSE(stays_in_demo_folder(outside)) << outside;
  }
}

}  // namespace
