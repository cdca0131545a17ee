# The Debian packages, built by the package target, one a component (see Install.cmake):
# tarnex-cli_VERSION_ARCH.deb, the command-line program, which needs no Qt, so that a build
# machine takes it without the window program's web engine; and, when the window program is
# built, tarnex_VERSION_ARCH.deb. Both install under /usr, their dependencies computed from
# their binaries.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli)
if(TARNEX_BUILD_GUI)
    list(APPEND CPACK_COMPONENTS_ALL gui)
endif()
set(CPACK_PACKAGE_NAME tarnex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnex developers")
set(CPACK_PACKAGE_CONTACT "Tarnex developers <dev@tarnex.invalid>")
set(CPACK_DEBIAN_CLI_PACKAGE_NAME tarnex-cli)
set(CPACK_DEBIAN_GUI_PACKAGE_NAME tarnex)
# Each description's first line is the synopsis; CPack indents the lines below it and marks the
# empty one.
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "write and check JAD descriptors for Java ME suites, for build pipelines
tarnex-cli writes a JAD descriptor beside each MIDlet suite archive (JAR):
the archive's size and name, then its manifest byte for byte. It explains
every failure, warns of what breaks MIDP 2.0's rules, signs suites, and
checks whether shipped descriptors still match their archives (--check),
with JSON output (--json).

In builds it keeps the lines a hand-edited descriptor holds of its own
(--update), sets the deployment URL (--url-prefix), adds attributes
(--attribute) and names the descriptor as make and Maven do (--output,
--whole-stem). tarnex-cli serve puts a folder of suites on a phone's browser,
to install them over the air. It needs no graphical toolkit.")
set(CPACK_DEBIAN_GUI_DESCRIPTION
    "write JAD descriptors for Java ME MIDlet suites, in a window
Tarnex writes a JAD descriptor beside each MIDlet suite archive (JAR): the
archive's size and name, then its manifest byte for byte. The window
program, tarnex, collects archives in a job list and converts them on a
worker thread; a small drop box above all windows converts whatever is
dropped on it. Its interface is Simplified Chinese.

The command-line program, for build pipelines, is in the package
tarnex-cli.")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Computed from the binaries: libc, minizip, zlib and OpenSSL (the signing module) for
# tarnex-cli, Qt for tarnex, with the versions the build machine's libraries ask for. Building
# needs their -dev packages, which scripts/setup.sh installs (libmicrohttpd-dev among them).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# tarnex-cli serve loads libmicrohttpd when the server starts (cli/serve/HttpLibrary.h), and
# libqrencode when --qr draws a code (cli/serve/QrCode.h), so no binary names them: named here,
# at the oldest versions the build accepts.
set(CPACK_DEBIAN_CLI_PACKAGE_DEPENDS "libmicrohttpd12 (>= 0.9.71), libqrencode4 (>= 4.0)")
# The C library's translations of the system errors the catalogue has no text for.
set(CPACK_DEBIAN_CLI_PACKAGE_RECOMMENDS "libc-l10n")
# The one package of 1.0.0.1 held tarnex-cli too: this revision of the two packages takes the
# program over from it, so that apt upgrades a machine that has it instead of stopping on a file
# two packages claim.
set(CPACK_DEBIAN_PACKAGE_RELEASE 2)
set(CPACK_DEBIAN_CLI_PACKAGE_BREAKS "tarnex (<< 1.0.0.1-2)")
set(CPACK_DEBIAN_CLI_PACKAGE_REPLACES "tarnex (<< 1.0.0.1-2)")
# The banner's web engine also needs its helper program, libqt6webenginecore6-bin, which no
# binary links to. The banner module links only the engine's widgets library, whose dependency
# information does not name the helper, so it is named here.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "libqt6webenginecore6-bin")
# Whoever installs the window program mostly wants the command line too, as the one package that
# held both gave it.
set(CPACK_DEBIAN_GUI_PACKAGE_RECOMMENDS "tarnex-cli, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Every time in the package is the last commit's, so two builds of one commit give the same bytes.
set(CPACK_TARNEX_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackageTime.cmake)
include(CPack)
