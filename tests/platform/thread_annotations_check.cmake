# The locking annotations bite: clang's thread-safety analysis accepts the fixture's locked
# accesses and refuses each wrong one. Guards against annotations that silently expand to nothing
# or a lock type the analysis no longer understands.
#   cmake -DCLANG=<clang++> -DSOURCE_DIR=<repository> -P thread_annotations_check.cmake
set(fixture ${SOURCE_DIR}/tests/platform/thread_annotations_fixture.cpp)
set(failures "")
foreach(case LOCKED WRONG_READ WRONG_CALL WRONG_AFTER_SCOPE)
  execute_process(
    COMMAND ${CLANG} -std=c++20 -fsyntax-only -Wthread-safety -Werror=thread-safety
            -I${SOURCE_DIR}/src -D${case} ${fixture}
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
  if(case STREQUAL "LOCKED")
    if(NOT rc EQUAL 0)
      string(APPEND failures "${case}: the correctly locked fixture does not compile:\n${err}\n")
    endif()
  elseif(rc EQUAL 0)
    string(APPEND failures "${case}: compiled, the analysis let the wrong access through\n")
  elseif(NOT err MATCHES "requires holding mutex")
    string(APPEND failures "${case}: failed, but not by the analysis:\n${err}\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
