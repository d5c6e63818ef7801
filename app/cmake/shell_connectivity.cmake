# App shell: the app-wide connectivity state over the device's connectivity.
list(APPEND QUORVEL_SHELL_SOURCES lib/domains/shared/managers/connectivity_manager.cpp)
list(APPEND QUORVEL_SHELL_TEST_SOURCES test/domains/shared/managers/connectivity_manager_test.cpp)
