# Shared build settings: warnings, sanitizers and the third-party libraries from Debian.

if(VK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # The GL drivers stay loaded until the leak check (cmake/sanitizer_keep_loaded.c says why).
  add_library(vk_sanitizer_keep_loaded OBJECT "${CMAKE_CURRENT_LIST_DIR}/sanitizer_keep_loaded.c")
  target_compile_options(vk_sanitizer_keep_loaded PRIVATE -fno-sanitize=all)
  link_libraries(vk_sanitizer_keep_loaded ${CMAKE_DL_LIBS})
endif()

# vk_warnings(target): the warning set every target of ours builds clean with.
function(vk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 at -O3 reports overlaps inside std::string copies that cannot happen (its bug 105329);
  # later compilers keep the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(VK_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Debian's SDL2_image version file is broken: ask for the package without a version.
find_package(SDL2 CONFIG REQUIRED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

# TinyXML has no CMake package; Debian's header forces TIXML_USE_STL, so we define it too.
pkg_check_modules(TINYXML REQUIRED IMPORTED_TARGET tinyxml)

find_package(JNI COMPONENTS JVM)

if(VK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  enable_testing()
endif()

# vk_add_gtest(name SOURCES ... LIBS ...): a GoogleTest program run headless by CTest.
# Tests find fixtures through VK_TEST_DATA_DIR and the built assets through VK_RESOURCES_DIR.
if(VK_BUILD_TESTS)
  include(GoogleTest)
endif()
function(vk_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    VK_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    VK_RESOURCES_DIR="${VK_RESOURCES_DIR}"
    VK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vk_warnings(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy" TIMEOUT 300)
endfunction()
