# The five native commands: token commands and the command handler (the library file commands
# live in src/atomic_store).
add_library(lumeno_app_commands STATIC ${CMAKE_CURRENT_LIST_DIR}/invoke_handler.cc)
target_link_libraries(lumeno_app_commands PUBLIC lumeno_shell_core)
