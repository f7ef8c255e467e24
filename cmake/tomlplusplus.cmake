# toml++ as the target qel::tomlplusplus, always in its header-only form: the headers that Debian's
# libtomlplusplus-dev installs (copied into the dependency prefix for the MinGW build) or vcpkg's.
# Debian's CMake package would link its shared library instead, which a static exe cannot carry.
if(NOT TARGET qel::tomlplusplus)
  add_library(qel::tomlplusplus INTERFACE IMPORTED GLOBAL)
  find_path(QEL_TOMLPLUSPLUS_INCLUDE_DIR toml++/toml.h REQUIRED)
  target_include_directories(qel::tomlplusplus SYSTEM INTERFACE "${QEL_TOMLPLUSPLUS_INCLUDE_DIR}")
  target_compile_definitions(qel::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)
endif()
