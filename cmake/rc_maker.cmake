# The maker's values for a version record (resources/vantorel.rc.in), for the
# program named product: VANTOREL_RC_MAKER_URL, the web address (empty when
# there is none), and VANTOREL_RC_DESCRIPTION, the program's name followed by
# the maker's, or the name alone where the maker is Vantorel itself. A double
# quote inside an .rc string is written twice.
function(vantorel_rc_maker_values product)
  set(description "${product}")
  if(NOT VANTOREL_MAKER_NAME STREQUAL "Vantorel")
    string(APPEND description " ${VANTOREL_MAKER_NAME}")
  endif()
  string(REPLACE "\"" "\"\"" description "${description}")
  string(REPLACE "\"" "\"\"" url "${VANTOREL_MAKER_URL}")
  set(VANTOREL_RC_DESCRIPTION "${description}" PARENT_SCOPE)
  set(VANTOREL_RC_MAKER_URL "${url}" PARENT_SCOPE)
endfunction()
