# The portable command flow, listed once for the product, the benchmarks and
# the fuzz targets.
set(VANTOREL_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/..)
set(VANTOREL_CORE_SOURCES
  ${VANTOREL_SOURCE_DIR}/digest/md5.cc
  ${VANTOREL_SOURCE_DIR}/driver/command_line.cc
  ${VANTOREL_SOURCE_DIR}/driver/firewall_request.cc
  ${VANTOREL_SOURCE_DIR}/driver/lower_case.cc
  ${VANTOREL_SOURCE_DIR}/driver/request_rule.cc
  ${VANTOREL_SOURCE_DIR}/driver/run_command.cc
  ${VANTOREL_SOURCE_DIR}/rules/ansi_text.cc
  ${VANTOREL_SOURCE_DIR}/rules/firewall_command.cc
  ${VANTOREL_SOURCE_DIR}/rules/firewall_rule.cc
  ${VANTOREL_SOURCE_DIR}/rules/launch_hidden.cc
  ${VANTOREL_SOURCE_DIR}/rules/netsh_arguments.cc
  ${VANTOREL_SOURCE_DIR}/rules/rule_name.cc
  ${VANTOREL_SOURCE_DIR}/rules/utf8.cc
)
