# App shell: the sheet screens it routes to.
list(APPEND QUORVEL_SHELL_DEPS quorvel_sheets)
