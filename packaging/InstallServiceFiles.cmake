# Runs at install time (install(SCRIPT)): writes the session bus's service files for the
# installed server and installs them. CMAKE_INSTALL_PREFIX is the final prefix here; a staging
# root comes in DESTDIR, which file(INSTALL) adds.
if(IS_ABSOLUTE "${TW_BINDIR}")
    set(TW_SERVER_PROGRAM "${TW_BINDIR}/twsnipvault32")
else()
    set(TW_SERVER_PROGRAM "${CMAKE_INSTALL_PREFIX}/${TW_BINDIR}/twsnipvault32")
endif()
# dbus-daemon splits Exec as a shell would: a path with other characters would need quotes that
# this template does not write (twsnipvault32 --regserver does).
if(NOT TW_SERVER_PROGRAM MATCHES "^[A-Za-z0-9_./=:,+@-]+$")
    message(FATAL_ERROR "Cannot write a D-Bus service file for the program "
                        "'${TW_SERVER_PROGRAM}': its path needs quoting; install to a prefix of "
                        "plain characters or register with `twsnipvault32 --regserver`")
endif()
if(IS_ABSOLUTE "${TW_SERVICES_DIR}")
    set(destination "${TW_SERVICES_DIR}")
else()
    set(destination "${CMAKE_INSTALL_PREFIX}/${TW_SERVICES_DIR}")
endif()
set(files)
foreach(TW_BUS_NAME IN LISTS TW_BUS_NAMES)
    configure_file("${TW_SERVICE_TEMPLATE}" "${TW_SERVICE_STAGING}/${TW_BUS_NAME}.service" @ONLY)
    list(APPEND files "${TW_SERVICE_STAGING}/${TW_BUS_NAME}.service")
endforeach()
file(INSTALL DESTINATION "${destination}" TYPE FILE FILES ${files})
