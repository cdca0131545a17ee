# The Debian package, built by the package target: tarnex_VERSION_ARCH.deb, installing under /usr,
# its dependencies computed from the binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnex developers")
set(CPACK_PACKAGE_CONTACT "Tarnex developers <dev@tarnex.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write JAD descriptors for Java ME MIDlet suites")
# The summary is the synopsis line; CPack indents the lines below it and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Tarnex writes a JAD descriptor beside each MIDlet suite archive (JAR): the
archive's size and name, then its manifest byte for byte. The window program,
tarnex, collects archives in a job list and converts them on a worker thread;
a small drop box above all windows converts whatever is dropped on it.

tarnex-cli converts in build pipelines, explains every failure, warns of
what breaks MIDP 2.0's rules, and checks whether shipped descriptors still
match their archives (--check), with JSON output (--json). tarnex-cli serve
puts a folder of suites on a phone's browser, to install them over the air.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Computed from the binaries: libc, minizip, zlib, OpenSSL, Qt and libmicrohttpd (tarnex-cli
# serve) come in with the versions the build machine's libraries ask for. Building needs their
# -dev packages, which scripts/setup.sh installs (libmicrohttpd-dev among them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The banner's web engine also needs its helper program, libqt6webenginecore6-bin, which no
# binary links to. The banner module links only the engine's widgets library, whose dependency
# information does not name the helper, so it is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every time in the package is the last commit's, so two builds of one commit give the same bytes.
set(CPACK_TARNEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake)
include(CPack)
