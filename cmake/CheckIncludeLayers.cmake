# CheckIncludeLayers.cmake
#
# Fails when a lower library includes a header of a library above it: util
# includes only util, and records, database, validation and search include
# nothing of app (they reach the application through util's
# ApplicationServices and ApplicationState and search's ListingState).
# Run as: cmake -DSOURCE_DIR=<repository> -P CheckIncludeLayers.cmake

set(violations)

# Appends to violations every line of the folder's sources that includes a
# header matching the pattern.
function(find_includes folder pattern)
    file(GLOB_RECURSE files ${SOURCE_DIR}/src/${folder}/*.cpp ${SOURCE_DIR}/src/${folder}/*.h)
    foreach(file ${files})
        file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${pattern}")
        foreach(line ${lines})
            file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
            list(APPEND violations "${relative}: ${line}")
        endforeach()
    endforeach()
    set(violations ${violations} PARENT_SCOPE)
endfunction()

find_includes(util "[a-z]+/")
list(FILTER violations EXCLUDE REGEX "\"util/")
foreach(folder records database validation search)
    find_includes(${folder} "app/")
endforeach()

if(violations)
    list(JOIN violations "\n  " text)
    message(FATAL_ERROR "Includes that reach up past their library's layer:\n  ${text}")
endif()
message(STATUS "Include layers are kept")
