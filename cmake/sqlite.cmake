# The libraries of the archive tool, as the targets SQLite::SQLite3 and
# nlohmann_json::nlohmann_json: on Linux the system's. The win64 build
# compiles SQLite's amalgamation into the programs, made by
# scripts/windows-sqlite from the source package of the installed
# libsqlite3-dev (SQLITE_AMALGAMATION names its folder), so that both
# builds store and search with the same SQLite; the JSON library is headers
# only, and the Debian package's serve both builds.
if(NOT WIN32)
  find_package(SQLite3 REQUIRED)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()

set(SQLITE_AMALGAMATION "" CACHE PATH "Folder holding SQLite's sqlite3.c and sqlite3.h for the win64 build")
if(NOT EXISTS "${SQLITE_AMALGAMATION}/sqlite3.c" OR NOT EXISTS "${SQLITE_AMALGAMATION}/sqlite3.h")
  message(FATAL_ERROR "The win64 build compiles SQLite from its amalgamation: make it with "
                      "scripts/windows-sqlite DIR and configure with -DSQLITE_AMALGAMATION=DIR "
                      "(scripts/windows does both)")
endif()
enable_language(C)
# The header alone in a folder of its own: the amalgamation's folder may
# hold more than the build should see.
configure_file(${SQLITE_AMALGAMATION}/sqlite3.h ${CMAKE_BINARY_DIR}/sqlite/include/sqlite3.h COPYONLY)
add_library(sqlite3_amalgamation STATIC ${SQLITE_AMALGAMATION}/sqlite3.c)
target_include_directories(sqlite3_amalgamation SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/sqlite/include)
# FTS5 for the full-text search; no loading of extensions, which a program
# that only opens its own archives never needs. The warnings are SQLite's
# to mind, not ours.
target_compile_definitions(sqlite3_amalgamation PRIVATE SQLITE_ENABLE_FTS5 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(sqlite3_amalgamation PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS sqlite3_amalgamation)

# Debian's headers of the JSON library, copied into the build: their folder
# (/usr/include) holds the Linux C library's headers too, which must not
# come before mingw-w64's.
find_path(nlohmann_json_include nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT nlohmann_json_include)
  message(FATAL_ERROR "nlohmann/json.hpp was not found (on Debian: apt-get install nlohmann-json3-dev)")
endif()
file(COPY ${nlohmann_json_include}/nlohmann DESTINATION ${CMAKE_BINARY_DIR}/nlohmann_json/include)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/nlohmann_json/include)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
