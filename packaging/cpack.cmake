# The Debian package: `cpack -G DEB` in a build folder gives
# tarrowind-snipvault_<version>_<arch>.deb with the installed tree under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarrowind-snipvault)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarrowind Snipvault developers")
set(CPACK_PACKAGE_CONTACT "The Tarrowind Snipvault developers <snipvault@tarrowind.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "library of code block templates for a Visual Basic IDE")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tarrowind Snipvault keeps a library of reusable code blocks: templates with
up to eight named parameters. Its add-in inserts a chosen block, filled in,
into the code being edited, after the declarations of the selected component
or at the cursor, and remembers the values for the next time.
.
The package holds the IDE (twsnip-ide), the add-in as an automation server
that the session bus starts (twsnipvault32), the library on the command line
(twsnip) and an automation client for scripts (twsnip-automation).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://snipvault.tarrowind.example/")
# The shared libraries come from dpkg-shlibdeps; what the programs load or talk to at run time
# it cannot see: Qt's SQLite driver and platform plugins, and the session bus whose daemon starts
# the automation server from the service files.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, qt6-qpa-plugins, dbus-daemon, default-dbus-session-bus | dbus-session-bus")
set(CPACK_STRIP_FILES ON)
# The staged tree finished as Debian wants it (compressed manual pages, fully stripped programs);
# the install rules keep manual pages plain for other installs.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/FinishStaging.cmake)
include(CPack)
