# nlohmann/json as the target qel::nlohmann_json, header-only: the headers that Debian's
# nlohmann-json3-dev installs (copied into the dependency prefix for the MinGW build, so that the
# cross build never searches the host's /usr/include) or vcpkg's.
if(NOT TARGET qel::nlohmann_json)
  add_library(qel::nlohmann_json INTERFACE IMPORTED GLOBAL)
  find_path(QEL_NLOHMANN_JSON_INCLUDE_DIR nlohmann/json.hpp REQUIRED)
  target_include_directories(qel::nlohmann_json SYSTEM INTERFACE "${QEL_NLOHMANN_JSON_INCLUDE_DIR}")
endif()
