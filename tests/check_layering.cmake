# Fails when a lower layer includes a higher one. From the bottom up:
# platform <- engine/core <- engine/render <- engine/load <- engine/gui <- app.
set(rules
  "platform|engine/|app/"
  "engine/core|engine/render/|engine/load/|engine/gui/|app/"
  "engine/render|engine/load/|engine/gui/|app/"
  "engine/load|engine/gui/|app/"
  "engine/gui|app/")
set(bad "")
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(POP_FRONT parts folder)
  list(JOIN parts "|" forbidden)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(${forbidden})")
    if(lines)
      list(APPEND bad "${f}: ${lines}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" bad "${bad}")
  message(FATAL_ERROR "layering violations:\n${bad}")
endif()
message(STATUS "layering: ok")
