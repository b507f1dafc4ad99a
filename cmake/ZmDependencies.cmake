# Third-party libraries, all from Debian packages (scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(ZM_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(ZM_EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(ZM_FFMPEG REQUIRED IMPORTED_TARGET
                  libavformat libavcodec libavutil libswscale libswresample)
pkg_check_modules(ZM_FREETYPE IMPORTED_TARGET freetype2)

find_path(ZM_AMRNB_INCLUDE opencore-amrnb/interf_enc.h REQUIRED)
find_library(ZM_AMRNB_LIBRARY opencore-amrnb REQUIRED)

add_library(zm::sdl2 INTERFACE IMPORTED)
target_link_libraries(zm::sdl2 INTERFACE PkgConfig::ZM_SDL2)
add_library(zm::epoxy INTERFACE IMPORTED)
target_link_libraries(zm::epoxy INTERFACE PkgConfig::ZM_EPOXY)
add_library(zm::ffmpeg INTERFACE IMPORTED)
target_link_libraries(zm::ffmpeg INTERFACE PkgConfig::ZM_FFMPEG)
# The platform compiles against the media libraries' headers only and loads the libraries on
# first use (platform/media/medialibraries.cpp); tests that call them link them themselves.
add_library(zm::ffmpeg_headers INTERFACE IMPORTED)
target_include_directories(zm::ffmpeg_headers INTERFACE ${ZM_FFMPEG_INCLUDE_DIRS})
target_compile_options(zm::ffmpeg_headers INTERFACE ${ZM_FFMPEG_CFLAGS_OTHER})
add_library(zm::amrnb_headers INTERFACE IMPORTED)
target_include_directories(zm::amrnb_headers INTERFACE ${ZM_AMRNB_INCLUDE})
add_library(zm::amrnb INTERFACE IMPORTED)
target_include_directories(zm::amrnb INTERFACE ${ZM_AMRNB_INCLUDE})
target_link_libraries(zm::amrnb INTERFACE ${ZM_AMRNB_LIBRARY} Threads::Threads)
