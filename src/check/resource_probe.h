#pragma once
// Whether the resources a demo names are there in the source the player
// will read them from, and their texts read as the player reads them.

#include <string>

#include "check/check_problem.h"

class demo_filesystem;
class problem_list;
class source_map;

enum class resource_presence {
  present,
  missing,
  hidden,  // in archive mode, only a loose file on disk has this name
  not_a_file,  // on disk a folder, a FIFO or a device has this name
};

class resource_probe {
public:
  explicit resource_probe(const demo_filesystem& fs);

  resource_presence find(const std::string& name) const;
  // The message for a resource that is not `present`: "\"NAME\" does not
  // exist", what stands there instead of a file, or that the archive hides
  // its loose file.
  static std::string absence_message(const std::string& name, resource_presence presence);
  // The text of `name` with its "#include " lines expanded, as the player
  // reads it; every include naming no resource is reported at its line.
  std::string read_with_includes(const std::string& name, source_map& origins,
                                 problem_list& problems) const;

private:
  const demo_filesystem& fs;
};
