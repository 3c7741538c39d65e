# A library is its folder: every source below it belongs to the target, so adding a class is adding
# its two files.
function(tandrel_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One test program per library, from every *Test.cpp under tests/<library>/.
function(tandrel_test_suite library)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${library}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${library}Tests ${sources})
  target_link_libraries(${library}Tests PRIVATE ${library} TestSupport GTest::gmock GTest::gtest)
  gtest_discover_tests(${library}Tests DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TANDREL_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()
