// What netsh does to the firewall's rules for "advfirewall firewall add
// rule ..." and "delete rule ...": the netsh stand-in's model of it, over
// the double's store.
//
// add rule: name, dir and action are required; program, service,
// description, enable, profile, localip, remoteip, localport, remoteport,
// protocol, interfacetype, rmtcomputergrp, rmtusrgrp, edge and security
// take netsh's defaults when left out (enabled, every profile, any address,
// port, protocol and interface type, no service, edge no, security
// notrequired), as the firewall then tells them through INetFwRule.
// delete rule: name (or "all"), and optionally dir and program; every rule
// that matches them all is deleted. Keys and keywords are compared without
// regard to case, and so are names and programs (ASCII and Latin-1 letters).
#ifndef VANTOREL_TESTS_FIREWALL_NETSH_FIREWALL_H_
#define VANTOREL_TESTS_FIREWALL_NETSH_FIREWALL_H_

#include <cstdint>
#include <string>
#include <vector>

#include "tests/firewall/store_text.h"

struct NetshOutcome {
  bool understood = false;   // false: a text the stand-in cannot read (message says why)
  std::uint32_t exit_code = 1;
  std::u16string message;  // what netsh prints
};

// Applies netsh's arguments (the tokens after the program's name) to
// store, as netsh would; the store is left as it was unless exit_code is 0.
NetshOutcome ApplyNetsh(const std::vector<std::u16string>& arguments, Store& store);

// Letters folded as the double compares names and programs.
bool SameWithoutCase(std::u16string_view a, std::u16string_view b);

#endif  // VANTOREL_TESTS_FIREWALL_NETSH_FIREWALL_H_
