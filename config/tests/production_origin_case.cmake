# cmake -DSOURCE=... -DBUILD=... -P production_origin_case.cmake: a production build configured
# with upper-case origins is accepted, and compiles them in lower case.
string(REPEAT "A" 152 sample_key)
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja -DLUMENO_FLAVOUR=production -DLUMENO_TEST_HOOKS=OFF
          -DLUMENO_SERVICE_ORIGIN=https://Desk.Example -DLUMENO_UPDATE_ORIGIN=https://UPDATES.example
          -DLUMENO_UPDATE_PUBLIC_KEY=${sample_key}
  RESULT_VARIABLE configured OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "the production build was refused:\n${out}")
endif()
file(READ ${BUILD}/config/generated/config/build_settings.h settings)
foreach(expected "kServiceOrigin = \"https://desk.example\"" "kUpdateOrigin = \"https://updates.example\""
                 "kTestHooks = false" "kDevelopment = false")
  string(FIND "${settings}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "build_settings.h lacks ${expected}:\n${settings}")
  endif()
endforeach()
