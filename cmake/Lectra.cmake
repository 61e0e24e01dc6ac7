# Shared build rules: warnings as errors and hidden symbols for every target of ours.

function(lectra_target_defaults target)
	target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
	set_target_properties(${target} PROPERTIES
		C_VISIBILITY_PRESET hidden
		CXX_VISIBILITY_PRESET hidden
		VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Link rules of every shared library of ours. Each library binds calls to functions it defines to its own
# copies: template code of the standard library is emitted (and exported) by every library that uses it,
# and a call that crossed into another library's copy would allocate with that library's module-wide
# operator new.
#
# Each library exports its interface and nothing else: the version script cmake/exports/<target>.map lists
# what it exports; a library without one (a test probe) only keeps the static part's own symbols out of
# its exports.
function(lectra_shared_library_defaults target)
	target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,-Bsymbolic-functions)
	set(map ${PROJECT_SOURCE_DIR}/cmake/exports/${target}.map)
	if(NOT EXISTS ${map})
		set(map ${PROJECT_SOURCE_DIR}/platform/static/StaticPart.map)
	endif()
	target_link_options(${target} PRIVATE "-Wl,--version-script=${map}")
	set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${map})
endfunction()

# Collects the sources below the given folders. Folders grow file by file, so new files are picked up
# without touching the build description.
function(lectra_collect_sources out)
	set(result)
	foreach(dir IN LISTS ARGN)
		file(GLOB_RECURSE found CONFIGURE_DEPENDS
			${dir}/*.cpp ${dir}/*.c)
		list(APPEND result ${found})
	endforeach()
	set(${out} ${result} PARENT_SCOPE)
endfunction()

# A deliverable shared library: its sources, the static part every library carries, the foundation and
# the portability layer.
function(lectra_add_deliverable target)
	cmake_parse_arguments(ARG "" "" "DIRS;LINK" ${ARGN})
	lectra_collect_sources(sources ${ARG_DIRS})
	if(NOT sources)
		# A deliverable whose subsystems have not landed yet still builds, so its dependents link.
		set(sources ${CMAKE_CURRENT_BINARY_DIR}/${target}_empty.cpp)
		file(WRITE ${sources} "")
	endif()
	add_library(${target} SHARED ${sources})
	lectra_target_defaults(${target})
	target_link_libraries(${target} PRIVATE StaticPart PUBLIC ZeltObj Corvin ${ARG_LINK})
	target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/include)
	lectra_shared_library_defaults(${target})
endfunction()

# One test binary per source area: every *.cpp below the folder becomes part of it.
function(lectra_add_test_binary target dir)
	cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
	lectra_collect_sources(sources ${dir})
	if(NOT sources)
		return()
	endif()
	add_executable(${target} ${sources})
	lectra_target_defaults(${target})
	target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads ${ARG_LINK})
	target_compile_definitions(${target} PRIVATE LECTRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
		LECTRA_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
	gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
		PROPERTIES ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1")
endfunction()
