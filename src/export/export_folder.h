#pragma once
// The output folder of export-web, which never overwrites a file it did not
// make: the folder must be missing (it is made) or empty; every file is
// written under a temporary name and renamed into place once all are
// written; on any failure, what was written (and the folder, if made) is
// removed again.

#include <filesystem>
#include <string>
#include <vector>

#include "resources/archive_writer.h"

class export_folder {
public:
  explicit export_folder(std::filesystem::path folder);
  ~export_folder();
  export_folder(const export_folder&) = delete;
  export_folder& operator=(const export_folder&) = delete;

  // Whether the folder may be written; false with the reason.
  bool usable(std::string& error) const;
  bool open(std::string& error);
  bool add_copy(const std::filesystem::path& from, const std::string& name, std::string& error);
  bool add_archive(const std::string& name, const std::vector<archive_source>& entries,
                   std::string& error);
  // Renames every file into place; after this the files stay.
  bool finish(std::string& error);
  const std::vector<std::string>& names() const { return written; }
  const std::filesystem::path& path() const { return folder; }

private:
  std::filesystem::path part_of(const std::string& name) const;
  void remove_written();

  std::filesystem::path folder;
  bool made = false;
  bool finished = false;
  std::vector<std::string> written;  // final names, their parts not yet renamed
  std::vector<std::filesystem::path> renamed;
};
