# One static library per source folder: every *.cpp of the folder belongs to it,
# so adding a file needs no edit here.
function(tv_add_library name)
    cmake_parse_arguments(ARG "" "" "LINK;ALONE" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    if(NOT _sources)
        # A folder that so far holds only headers.
        add_library(tv_${name} INTERFACE)
        target_include_directories(tv_${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(tv_${name} INTERFACE ${ARG_LINK})
        return()
    endif()
    add_library(tv_${name} STATIC ${_sources} ${_headers})
    target_include_directories(tv_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(tv_${name} PUBLIC ${ARG_LINK})
    tv_unity_batches(tv_${name} ALONE ${ARG_ALONE})
endfunction()

# Compiles the target's sources in unity batches of eight files: the shared
# headers (Qt, the standard library, our own) are parsed once per batch
# instead of once per file, which more than halves a build without a
# compiler cache. ALONE names the files of the current folder compiled on
# their own, those whose helpers in the anonymous namespace share a name with
# another file's. A file that includes GMime or GLib compiles on its own
# anyway: their headers use Qt's keywords "signals" and "slots" as names.
function(tv_unity_batches target)
    cmake_parse_arguments(ARG "" "" "ALONE" ${ARGN})
    get_target_property(_sources ${target} SOURCES)
    foreach(_source ${_sources})
        get_filename_component(_path ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(_path MATCHES "\\.cpp$" AND EXISTS ${_path})
            file(STRINGS ${_path} _glib REGEX "^#include <(gmime|glib|gio)[/.]")
            if(_glib)
                list(APPEND ARG_ALONE ${_source})
            endif()
        endif()
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8
        # A file may include resources/resource.h, whose ids are macros,
        # before a later file of the batch includes the names they share
        # with the platform layer; so those names come first.
        UNITY_BUILD_CODE_BEFORE_INCLUDE "#include \"platform/WinUser.h\"")
    if(ARG_ALONE)
        set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # A class in an anonymous namespace of a file that is now included
        # by the batch is no fault.
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
endfunction()

# One test program per folder under tests/: every *Test.cpp of it. LINK
# names one of our mains, tv_test_main or tv_ui_test_main (tests/platform),
# so that no test program runs in the real user's folders. UNITY compiles
# the tests in batches of eight files, which parses the shared headers (gtest,
# Qt, our own) once per batch instead of once per file; only for programs
# whose files keep their helpers' names apart.
function(tv_add_tests name)
    cmake_parse_arguments(ARG "UNITY" "" "LINK" ${ARGN})
    file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Test.cpp)
    if(NOT _sources)
        return()
    endif()
    if(NOT "tv_test_main" IN_LIST ARG_LINK AND NOT "tv_ui_test_main" IN_LIST ARG_LINK)
        message(FATAL_ERROR "test_${name}: link tv_test_main or tv_ui_test_main, not another main")
    endif()
    add_executable(test_${name} ${_sources})
    target_link_libraries(test_${name} PRIVATE ${ARG_LINK} GTest::gtest GTest::gmock)
    if(ARG_UNITY)
        set_target_properties(test_${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # A test fixture in an anonymous namespace of a file that is now
            # included by the batch is no fault.
            target_compile_options(test_${name} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
    target_compile_definitions(test_${name} PRIVATE
        TV_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
        TV_RESOURCES_DIR="${PROJECT_SOURCE_DIR}/resources")
    # Every test runs in a home that holds a user's folders (see
    # tests/user_folders_untouched.sh); the test UserFoldersUntouched
    # checks afterwards that none of them changed.
    set_target_properties(test_${name} PROPERTIES CROSSCOMPILING_EMULATOR
        "sh;${PROJECT_SOURCE_DIR}/tests/user_folders_untouched.sh;run;${PROJECT_BINARY_DIR}/userhome")
    gtest_discover_tests(test_${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" FIXTURES_REQUIRED UserHome
        DISCOVERY_TIMEOUT 60)
endfunction()

# Compiles resource scripts into a C++ source and adds it to \p target.
# REGISTER makes the table register itself at start-up (test scripts);
# DEPENDS names further inputs (the bitmap files the scripts embed).
function(tv_add_resources target symbol)
    cmake_parse_arguments(ARG "REGISTER" "" "SCRIPTS;HEADERS;DEPENDS" ${ARGN})
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/${symbol}.cpp)
    set(_args -o ${_out} --symbol ${symbol})
    if(ARG_REGISTER)
        list(APPEND _args --register)
    endif()
    foreach(_h ${ARG_HEADERS})
        list(APPEND _args --header ${_h})
    endforeach()
    add_custom_command(OUTPUT ${_out}
        COMMAND rcc ${_args} ${ARG_SCRIPTS}
        DEPENDS rcc ${ARG_SCRIPTS} ${ARG_HEADERS} ${ARG_DEPENDS}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        COMMENT "Compiling resources ${symbol}")
    target_sources(${target} PRIVATE ${_out})
    # The generated tables stand alone, outside a unity batch.
    set_source_files_properties(${_out} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# A module the program loads at the first use of what it does (see
# foundation/ProgramModule.h): "<name>.so" of \p SOURCES, built beside the
# program in the build tree (shell/) and installed beside it; the source
# \p LOADER of the current library learns the build's path as
# \p PATH_DEFINE, and the library \p NEEDED_BY has it built.
function(tv_add_module name)
    cmake_parse_arguments(ARG "" "LOADER;PATH_DEFINE;NEEDED_BY" "SOURCES;LINK" ${ARGN})
    add_library(${name} MODULE ${ARG_SOURCES})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PRIVATE ${ARG_LINK})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
        CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
        LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/shell)
    add_dependencies(${ARG_NEEDED_BY} ${name})
    set_property(SOURCE ${ARG_LOADER} APPEND PROPERTY COMPILE_DEFINITIONS
        ${ARG_PATH_DEFINE}="${PROJECT_BINARY_DIR}/shell/${name}.so")
    install(TARGETS ${name} LIBRARY DESTINATION bin)
endfunction()
