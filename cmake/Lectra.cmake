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

# One test binary per source area: every *.cpp below the folder becomes part of it. INCLUDE_REGEX and
# EXCLUDE_REGEX keep or drop sources by path (a second binary over the same folder, such as the threading
# tests that also run under ThreadSanitizer); LABELS are given to every discovered test.
function(lectra_add_test_binary target dir)
	cmake_parse_arguments(ARG "" "INCLUDE_REGEX;EXCLUDE_REGEX;SHARDS" "LINK;LABELS" ${ARGN})
	lectra_collect_sources(sources ${dir})
	if(ARG_INCLUDE_REGEX)
		list(FILTER sources INCLUDE REGEX "${ARG_INCLUDE_REGEX}")
	endif()
	if(ARG_EXCLUDE_REGEX)
		list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE_REGEX}")
	endif()
	if(NOT sources)
		return()
	endif()
	add_executable(${target} ${sources})
	lectra_target_defaults(${target})
	target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads ${ARG_LINK})
	target_compile_definitions(${target} PRIVATE LECTRA_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
		LECTRA_LIB_DIR="${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
	set(properties ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
	if(ARG_LABELS)
		list(APPEND properties LABELS "${ARG_LABELS}")
	endif()
	# The binary's tests run in SHARDS processes (GoogleTest's sharding), CTest tests named <binary>.<i>of<n>:
	# a process per test would spend more time starting the sanitized binaries than testing. A failing shard
	# prints the failing tests; run the binary with --gtest_filter to repeat one.
	if(NOT ARG_SHARDS)
		set(ARG_SHARDS 2)
	endif()
	math(EXPR last "${ARG_SHARDS} - 1")
	foreach(shard RANGE ${last})
		set(name ${target}.${shard}of${ARG_SHARDS})
		add_test(NAME ${name} COMMAND ${target})
		set_tests_properties(${name} PROPERTIES ${properties})
		set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT GTEST_TOTAL_SHARDS=${ARG_SHARDS}
			GTEST_SHARD_INDEX=${shard})
	endforeach()
endfunction()
