# The native commands: token commands and the command handler (the library file commands
# live in src/atomic_store).
add_library(lumeno_app_commands STATIC
  ${CMAKE_CURRENT_LIST_DIR}/invoke_handler.cc
  ${CMAKE_CURRENT_LIST_DIR}/token_commands.cc)
target_link_libraries(lumeno_app_commands PUBLIC lumeno_shell_core lumeno_platform lumeno_atomic_store lumeno_build_settings)

lumeno_unit_tests(
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/token_commands_test.cc
          ${CMAKE_CURRENT_LIST_DIR}/tests/command_handler_test.cc
  LIBS lumeno_app_commands)
lumeno_functional_tests(
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/native_commands_functional_test.cc
          ${CMAKE_CURRENT_LIST_DIR}/tests/keychain_failure_functional_test.cc
  LIBS lumeno_app_commands PkgConfig::SECRET)
