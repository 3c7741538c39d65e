# A library is its folder: every source below it belongs to the target, so adding a class is adding
# its two files.
function(tandrel_library name)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  if(sources)
    file(GLOB_RECURSE all CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${name} STATIC ${all})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    # A library whose first class has not landed yet still links.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
endfunction()

# One test program per library, from every source under tests/<folder>/.
function(tandrel_test_suite folder library)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT sources OR NOT TARGET ${library})
    return()
  endif()
  add_executable(${folder}Tests ${sources})
  target_link_libraries(${folder}Tests PRIVATE ${library} TestSupport GTest::gmock GTest::gtest)
  # Tests that need an Avahi daemon of their own run apart, under tests/support/avahi-namespace.
  gtest_discover_tests(${folder}Tests DISCOVERY_TIMEOUT 60 TEST_FILTER "-*InAvahiNamespace*"
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  foreach(source ${sources})
    file(STRINGS ${source} namespaced REGEX "InAvahiNamespace")
    if(namespaced)
      add_test(NAME ${folder}.InAvahiNamespace
        COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/support/avahi-namespace $<TARGET_FILE:${folder}Tests> --gtest_filter=*InAvahiNamespace*)
      set_tests_properties(${folder}.InAvahiNamespace PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
      break()
    endif()
  endforeach()
endfunction()
