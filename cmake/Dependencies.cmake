# Every dependency comes from Debian's packages (scripts/setup installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(CURL REQUIRED)
find_package(PNG REQUIRED)
find_package(Bullet REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)
pkg_check_modules(HIREDIS REQUIRED IMPORTED_TARGET hiredis)
pkg_check_modules(MPG123 REQUIRED IMPORTED_TARGET libmpg123)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)
set(OpenGL_GL_PREFERENCE GLVND)
find_package(OpenGL REQUIRED)

add_library(game_deps INTERFACE)
target_link_libraries(game_deps INTERFACE
  glm::glm nlohmann_json::nlohmann_json SQLite::SQLite3 OpenSSL::SSL OpenSSL::Crypto CURL::libcurl
  PNG::PNG PkgConfig::ENET PkgConfig::HIREDIS PkgConfig::MPG123 PkgConfig::SDL2 PkgConfig::IMGUI OpenGL::GL Threads::Threads)
target_include_directories(game_deps SYSTEM INTERFACE /usr/include/bullet /usr/include/recastnavigation)
target_compile_definitions(game_deps INTERFACE ${BULLET_DEFINITIONS})
target_link_libraries(game_deps INTERFACE ${BULLET_LIBRARIES} Recast Detour DetourCrowd)
target_compile_definitions(game_deps INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)

# The online server's HTTP(S) server and PostgreSQL client; the tests' fake HTTP servers.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
pkg_check_modules(LIBPQ REQUIRED IMPORTED_TARGET libpq)
add_library(onlineserver_deps INTERFACE)
target_link_libraries(onlineserver_deps INTERFACE PkgConfig::HTTPLIB PkgConfig::LIBPQ)

add_library(game_test_deps INTERFACE)
target_link_libraries(game_test_deps INTERFACE PkgConfig::HTTPLIB PkgConfig::LIBPQ)
