# The Debian package, made by CPack's DEB generator (scripts/package.sh runs it): the files that
# CMakeLists.txt installs, under /usr, with the dependencies that dpkg-shlibdeps finds from the
# shared libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME okapi)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "Okapi maintainers <maintainers@users.noreply.c-seed-ee212fe4.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "DOS-style system information utility for the terminal")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Full-screen, DOS-style system information utility for an 80 x 25 text screen.\n\
Okapi shows the memory, drives, processor, ports and printers of the machine\n\
it runs on in the reports of a pull-down menu, edits AUTOEXEC.BAT and\n\
CONFIG.SYS of a folder that stands for drive C:, and prints the same reports\n\
as plain text or JSON without a terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # okapi_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# Files 0644, folders and the program 0755, whatever the umask of whoever builds it.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
