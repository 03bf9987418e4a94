# Every outside library, found once, as imported targets.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
pkg_check_modules(GLES REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# SQLite, libsodium and stb are linked into the programs from the static archives their
# Debian -dev packages ship beside the shared ones: each shared library costs a start-up
# mapping and relocating it, and these three bind some 1,900 of their own symbols through
# the dynamic loader at every start. A shared-library build keeps them shared (the archives
# are not built to go into a shared library).
if(NOT LS_SHARED_LIBS)
  find_library(LS_SQLITE3_ARCHIVE NAMES libsqlite3.a)
  find_library(LS_SODIUM_ARCHIVE NAMES libsodium.a)
  find_library(LS_STB_ARCHIVE NAMES libstb.a)
  if(LS_SQLITE3_ARCHIVE)
    set_target_properties(SQLite::SQLite3 PROPERTIES IMPORTED_LOCATION "${LS_SQLITE3_ARCHIVE}")
    set_property(TARGET SQLite::SQLite3 APPEND PROPERTY INTERFACE_LINK_LIBRARIES m ${CMAKE_DL_LIBS} Threads::Threads)
  endif()
  if(LS_SODIUM_ARCHIVE)
    set_target_properties(PkgConfig::SODIUM PROPERTIES INTERFACE_LINK_LIBRARIES "${LS_SODIUM_ARCHIVE};Threads::Threads")
  endif()
  if(LS_STB_ARCHIVE)
    set_target_properties(PkgConfig::STB PROPERTIES INTERFACE_LINK_LIBRARIES "${LS_STB_ARCHIVE};m")
  endif()
endif()

find_path(RECAST_INCLUDE_DIR Recast.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(RECAST_LIB Recast REQUIRED)
find_library(DETOUR_LIB Detour REQUIRED)
find_library(DETOUR_CROWD_LIB DetourCrowd REQUIRED)
add_library(Recast::Recast INTERFACE IMPORTED)
target_include_directories(Recast::Recast INTERFACE ${RECAST_INCLUDE_DIR})
target_link_libraries(Recast::Recast INTERFACE ${DETOUR_CROWD_LIB} ${DETOUR_LIB} ${RECAST_LIB})

find_path(TWEENY_INCLUDE_DIR tweeny/tweeny.h)

if(LS_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  include(GoogleTest)
endif()
if(LS_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
