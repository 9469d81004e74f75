// The temporary file's name: TEMP2, TEMP3, ... in the first usable directory.
#pragma once

#include <string>
#include <vector>

#include "common/scratch_file.h"

namespace notepick {

// The first candidate that is set and names an existing directory, else ".",
// with a "/" added unless it ends with a directory separator.
std::string temp_directory(const std::vector<const char*>& candidates);

// The system's candidates (POSIX: TMP, TMPDIR, /tmp; Windows: TMP, TEMP), then ".".
std::string temp_directory_from_environment();

// The temporary name with number `number` (2 and up) in `directory`, or an
// empty text when prefix and number together would pass 8 characters.
std::string temp_name(const std::string& directory, int number);

enum class TempResult {
  created,
  no_name,        // every name is taken
  cannot_create,  // the name could not be created for another reason
};

// Creates the first temporary name that does not exist yet in `directory`.
// On cannot_create, `failed_name` holds the name that failed.
TempResult create_temp_file(ScratchFile& file, const std::string& directory, std::string& failed_name);

}  // namespace notepick
