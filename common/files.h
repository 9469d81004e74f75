// Opening and inspecting files: the small platform layer under the tools.
// Every function reports failure through errno, as the system calls do.
#pragma once

// Opens an existing file for reading; returns a descriptor or -1.
int open_for_reading(const char* path);

// Opens a file for writing, creating it (mode 0666 less the umask) but not
// emptying it, so that a caller can first check it is not one of its inputs.
int open_for_writing(const char* path);

// Empties a regular file opened for writing; other files (devices, FIFOs)
// have nothing to empty. Returns 0 or -1.
int empty_file(int fd);

// True when both descriptors name the same regular file.
bool same_regular_file(int fd1, int fd2);

// True when the path, links followed, names a regular file.
bool is_regular_file(const char* path);

// Removes a name; returns 0 or -1.
int remove_file(const char* path);
