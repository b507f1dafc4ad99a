# Fails when a lower layer or room includes a higher one, or a layer above the platform a
# platform library's header. From the bottom up:
# platform <- engine/core <- engine/render <- engine/load <- engine/shell <- engine/gui <- app,
# inside engine/render the rooms draw <- texture <- material <- queue <- mesh, and inside app
# files <- sound, export, handoff, movie (none of them includes another) <- project <- pages
# (the page base, the hub and the screens at its top) <- pages/selection <- the root (makerapp,
# main, appicon), which creates every screen. A rule's folder ending in "/*" is its own files
# only, not its sub-folders'.
set(above_mesh "engine/load/|engine/shell/|engine/gui/|app/")
# A header at the top of app/ (the root's own).
set(app_root "app/[a-z]+[.]h")
set(above_project "${app_root}|app/pages/")
set(above_rooms "${above_project}|app/project/")
set(rules
  "platform|engine/|app/"
  "engine/core|engine/render/|${above_mesh}"
  "engine/render/draw|engine/render/texture/|engine/render/material/|engine/render/queue/|engine/render/mesh/|${above_mesh}"
  "engine/render/texture|engine/render/material/|engine/render/queue/|engine/render/mesh/|${above_mesh}"
  "engine/render/material|engine/render/queue/|engine/render/mesh/|${above_mesh}"
  "engine/render/queue|engine/render/mesh/|${above_mesh}"
  "engine/render/mesh|${above_mesh}"
  "engine/load|engine/shell/|engine/gui/|app/"
  "engine/shell|engine/gui/|app/"
  "engine/gui|app/"
  "app/pages/selection|${app_root}"
  "app/pages/*|${app_root}|app/pages/selection/"
  "app/project|${above_project}"
  "app/sound|${above_rooms}|app/export/|app/handoff/|app/movie/"
  "app/export|${above_rooms}|app/sound/|app/handoff/|app/movie/"
  "app/handoff|${above_rooms}|app/sound/|app/export/|app/movie/"
  "app/movie|${above_rooms}|app/sound/|app/export/|app/handoff/"
  "app/files|${above_rooms}|app/sound/|app/export/|app/handoff/|app/movie/")
# Includes that break a rule for now, each as "file|included path" with its reason (none today).
set(allowed "")
set(bad "")
# Adds to `bad` every line of the files that matches the pattern, followed by `why`.
function(find_includes files pattern why)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "${pattern}")
    foreach(exception IN LISTS allowed)
      string(REPLACE "|" ";" exception "${exception}")
      list(GET exception 0 allowed_file)
      list(GET exception 1 allowed_include)
      if(f STREQUAL "${ROOT}/${allowed_file}")
        list(FILTER lines EXCLUDE REGEX "\"${allowed_include}\"")
      endif()
    endforeach()
    if(lines)
      list(APPEND bad "${f}: ${lines}${why}")
    endif()
  endforeach()
  set(bad "${bad}" PARENT_SCOPE)
endfunction()
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  list(JOIN parts "|" forbidden)
  if(folder MATCHES "/[*]$")
    string(REGEX REPLACE "/[*]$" "" folder "${folder}")
    file(GLOB files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  else()
    file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  endif()
  if(NOT files)
    list(APPEND bad "${folder}: no sources found (a room was moved without this list)")
  endif()
  find_includes("${files}" "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})" "")
endforeach()
# Every source of engine/render sits in one of its rooms.
file(GLOB loose ${ROOT}/engine/render/*.h ${ROOT}/engine/render/*.cpp)
foreach(f IN LISTS loose)
  list(APPEND bad "${f}: outside the rooms of engine/render")
endforeach()
# The platform libraries (SDL2, libepoxy, FFmpeg, opencore-amrnb) are the platform layer's own:
# no source above it includes their headers, and no platform header does (only its .cpp files).
set(library_headers "^[ \t]*#[ \t]*include[ \t]*<(SDL|epoxy/|libav|libsw|opencore)")
file(GLOB_RECURSE above ${ROOT}/engine/*.h ${ROOT}/engine/*.cpp ${ROOT}/app/*.h ${ROOT}/app/*.cpp
     ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/platform/*.h)
find_includes("${above}" "${library_headers}" " (a platform library outside the platform layer's sources)")
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "layering violations:\n${bad}")
endif()
message(STATUS "layering: ok")
