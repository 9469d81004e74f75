// Opening and inspecting files: the small platform layer under the tools.
// Every function reports failure through errno, as the system calls do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Opens an existing file for reading; returns a descriptor or -1.
int open_for_reading(const char* path);

// Opens a file for writing, creating it (mode 0666 less the umask) but not
// emptying it, so that a caller can first check it is not one of its inputs.
int open_for_writing(const char* path);

// Empties a regular file opened for writing; other files (devices, FIFOs)
// have nothing to empty. Returns 0 or -1.
int empty_file(int fd);

// Before a file is emptied: 0 when it is not the other file, EINVAL when both
// name the same regular file, or the errno of a failed fstat or stat, since
// then it cannot be told and the file must be left as it is. A path that
// names nothing is no file at all.
int check_not_same_file(int fd, int other_fd);
int check_not_same_file(int fd, const char* other_path);

// The size of the regular file open as `fd`; false for any other file, or
// when fstat fails.
bool regular_file_size(int fd, uint64_t& size);

// True when the path, links followed, names a regular file.
bool is_regular_file(const char* path);

// Removes a name; returns 0 or -1.
int remove_file(const char* path);

// The offset of the first line start at or after `offset` (> 0) and before
// `end`, found with positioned reads: `end` (or the file's end, when that
// comes first) when no line starts there. False with errno set when a read
// failed. Looking no further than `end` keeps a file without line ends from
// being searched to its end once for every place it is asked about.
bool first_line_start(int fd, uint64_t offset, uint64_t end, uint64_t& start);

// How this system writes its paths, so that the tools take a name apart as
// the system would. POSIX: "/" separates directories; Windows: "\" too, and a
// drive's ":" ends the directory part of "C:name".
bool is_directory_separator(char c);
// The length of everything up to and including the last separator.
size_t directory_part_length(std::string_view path);
// True for a path that does not start from the current directory.
bool is_absolute_path(std::string_view path);

// Whether a byte of a pattern and a byte of a file name are the same to the
// system's own name lookup: exactly on POSIX; on Windows ASCII letters
// regardless of case, as its file systems compare names.
bool same_name_byte(char pattern, char name);

// Where temporary files go, in order of preference (a null for a variable not
// set): POSIX TMP, TMPDIR, /tmp; Windows TMP, TEMP. Failing all of them, the
// current directory.
std::vector<const char*> temp_directory_candidates();
