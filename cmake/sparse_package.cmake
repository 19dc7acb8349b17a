# The identity of the package with external location (the sparse package,
# package/make_sparse_package.py) that the companion's manifest names too:
# its name, its application (VantorelShell.exe) and its publisher, which
# must be the subject of the certificate that signs it. The publisher is
# VANTOREL_PACKAGE_PUBLISHER where given, else CN=<maker's name>.
set(VANTOREL_PACKAGE_NAME "Vantorel")
set(VANTOREL_PACKAGE_APPLICATION_ID "VantorelShell")
if(VANTOREL_PACKAGE_PUBLISHER STREQUAL "")
  set(VANTOREL_PACKAGE_PUBLISHER_VALUE "CN=${VANTOREL_MAKER_NAME}")
else()
  set(VANTOREL_PACKAGE_PUBLISHER_VALUE "${VANTOREL_PACKAGE_PUBLISHER}")
endif()
