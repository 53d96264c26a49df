# The tests of the jar packages step group: the suite's main jar and a patch jar, made by the
# host's jar tool at build time, updated through the test installation's forwarding jar.exe.
#
# The suite jar holds packages in three folders (com/a, com/b, org/c) and a manifest of its own;
# the patch jar holds newer forms of some of their files, files that are new, a package whose name
# has a blank ("help viewer"), a newer com/b that no descriptor of the tests lists, and a manifest
# of its own. Every file's text names the jar it belongs to, so that no replaced entry can pass for
# a kept one. The large suite jar adds some megabytes that do not compress, so that each tool run
# takes long enough for a test to end Patch in the middle of the step.
set(jar_step ${CMAKE_CURRENT_BINARY_DIR}/jar-step)
set(jar_step_suite_tree ${jar_step}/suite-tree)
set(jar_step_patch_tree ${jar_step}/patch-tree)
file(REMOVE_RECURSE ${jar_step_suite_tree} ${jar_step_patch_tree})

function(jar_step_file tree path)
    string(JOIN " " owner ${ARGN})
    file(WRITE ${tree}/${path} "${path} of the ${owner}\n")
endfunction()
foreach(path com/a/Alpha.txt com/a/Beta.txt com/a/deep/Inner.txt com/b/Gamma.txt org/c/Delta.txt
        org/c/sub/Epsilon.txt)
    jar_step_file(${jar_step_suite_tree} ${path} suite jar 6.1.0305)
endforeach()
foreach(path com/a/Alpha.txt com/a/New.txt com/a/deep/Inner.txt com/b/Gamma.txt org/c/sub/Epsilon.txt
        org/c/sub/more/Zeta.txt "help viewer/index.html" "help viewer/说明 1.txt")
    jar_step_file(${jar_step_patch_tree} "${path}" patch jar 6.1.0400)
endforeach()
file(WRITE ${jar_step}/suite.mf "Manifest-Version: 1.0\nMain-Class: com.a.Main\nImplementation-Version: 6.1.0305\n")
file(WRITE ${jar_step}/patch.mf "Manifest-Version: 1.0\nImplementation-Version: 6.1.0400\n")

set(jar_step_date --date=2005-03-05T13:01:00Z)
# 12 MB of media that do not compress, the same bytes in every build: 48 clips of 256 KB.
string(CONCAT jar_step_noise
    "import os, random, sys; r = random.Random(1124); d = os.path.join(sys.argv[1], 'res', 'media'); "
    "os.makedirs(d); "
    "[open(os.path.join(d, 'clip%02d.bin' % i), 'wb').write(r.randbytes(262144)) for i in range(48)]")
# The host's jar reads file names in the locale's encoding: a UTF-8 one, whatever the build's is.
set(jar_step_host_jar ${CMAKE_COMMAND} -E env LC_ALL=C.UTF-8 ${JAVA_TOOL_HOST_JAR})
add_custom_command(OUTPUT ${jar_step}/Tavo_Office.jar ${jar_step}/Tavo_Office_large.jar ${jar_step}/Tavo_patch.jar
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${jar_step}/large-tree ${jar_step}/Tavo_Office.jar
            ${jar_step}/Tavo_Office_large.jar ${jar_step}/Tavo_patch.jar
    COMMAND ${jar_step_host_jar} --create --file ${jar_step}/Tavo_Office.jar --manifest ${jar_step}/suite.mf
            ${jar_step_date} -C ${jar_step_suite_tree} com -C ${jar_step_suite_tree} org
    COMMAND ${Python3_EXECUTABLE} -c "${jar_step_noise}" ${jar_step}/large-tree
    COMMAND ${jar_step_host_jar} --create --file ${jar_step}/Tavo_Office_large.jar --manifest ${jar_step}/suite.mf
            ${jar_step_date} -C ${jar_step_suite_tree} com -C ${jar_step_suite_tree} org
            -C ${jar_step}/large-tree res
    COMMAND ${jar_step_host_jar} --create --file ${jar_step}/Tavo_patch.jar --manifest ${jar_step}/patch.mf
            ${jar_step_date} -C ${jar_step_patch_tree} com -C ${jar_step_patch_tree} org
            -C ${jar_step_patch_tree} "help viewer"
    DEPENDS ${CMAKE_CURRENT_LIST_FILE}
    COMMENT "Making the jar step's suite and patch jars with the host's jar tool"
    VERBATIM)
add_custom_target(jar_step_jars DEPENDS ${jar_step}/Tavo_Office.jar ${jar_step}/Tavo_Office_large.jar
                                        ${jar_step}/Tavo_patch.jar)

add_executable(jar_packages_test ${CMAKE_CURRENT_LIST_DIR}/jar_packages_test.cpp)
target_link_libraries(jar_packages_test PRIVATE patch_core test_support GTest::gtest_main)
target_compile_definitions(jar_packages_test PRIVATE
    SUITE_JAR="${jar_step}/Tavo_Office.jar" LARGE_SUITE_JAR="${jar_step}/Tavo_Office_large.jar"
    PATCH_JAR="${jar_step}/Tavo_patch.jar" HOST_JAR_TOOL="${java_tools}/jar.exe"
    CHILD_PROGRAM_EXE="$<TARGET_FILE:child_program>" TEST_PICTURES_DIR="${WINE_BENCH_DIR}/pictures")
add_dependencies(jar_packages_test jar_step_jars java_tools child_program Patch sample_pack_texts)
add_wine_test(jar_packages_test DESKTOP)
