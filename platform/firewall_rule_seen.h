// A rule of the Windows Firewall as its COM interface tells it (INetFwRule,
// and INetFwRule3 where the system has it): everything that decides which
// traffic the rule covers, read whole.
//
// The defaults are what netsh's "add rule" gives where a text names only the
// rule's name, direction, action and program (enabled, every profile, any
// protocol, address, port and interface): a rule read through the platform
// table has every field set from the firewall.
#ifndef VANTOREL_PLATFORM_FIREWALL_RULE_SEEN_H_
#define VANTOREL_PLATFORM_FIREWALL_RULE_SEEN_H_

#include <cstdint>
#include <string>
#include <vector>

// Windows' values for a rule's fields.
constexpr std::int32_t kRuleDirectionIn = 1;           // NET_FW_RULE_DIR_IN
constexpr std::int32_t kRuleDirectionOut = 2;          // NET_FW_RULE_DIR_OUT
constexpr std::int32_t kRuleActionBlock = 0;           // NET_FW_ACTION_BLOCK
constexpr std::int32_t kRuleActionAllow = 1;           // NET_FW_ACTION_ALLOW
constexpr std::int32_t kRuleProfilesAll = 0x7FFFFFFF;  // NET_FW_PROFILE2_ALL
constexpr std::int32_t kRuleProtocolAny = 256;         // NET_FW_IP_PROTOCOL_ANY
constexpr std::int32_t kRuleProtocolTcp = 6;           // NET_FW_IP_PROTOCOL_TCP
constexpr std::int32_t kRuleProtocolUdp = 17;          // NET_FW_IP_PROTOCOL_UDP

struct FirewallRuleSeen {
  std::u16string name;         // Name
  std::u16string application;  // ApplicationName: the program; empty: every program
  std::int32_t direction = kRuleDirectionOut;  // Direction: kRuleDirection*
  std::int32_t action = kRuleActionBlock;      // Action: kRuleAction*
  bool enabled = true;                         // Enabled
  std::int32_t profiles = kRuleProfilesAll;    // Profiles: kProfile* bits
  std::int32_t protocol = kRuleProtocolAny;    // Protocol: an IP protocol number
  std::u16string local_addresses = u"*";       // LocalAddresses: "*" is any
  std::u16string remote_addresses = u"*";      // RemoteAddresses: "*" is any
  std::u16string local_ports;   // LocalPorts: empty (no ports, any protocol) or "*" is any
  std::u16string remote_ports;  // RemotePorts: likewise
  std::u16string icmp_types;    // IcmpTypesAndCodes: empty or "*" is any
  std::u16string interface_types = u"All";   // InterfaceTypes: "All" is any
  std::vector<std::u16string> interfaces;    // Interfaces: none named is every interface
  std::u16string service;  // ServiceName: empty is any process; "*" only services
  // INetFwRule3, where the system has it (Windows 8 and later); empty and 0
  // where it has not.
  std::u16string package;                    // LocalAppPackageId: an app container's SID
  std::u16string local_user_owner;           // LocalUserOwner
  std::u16string local_user_authorized;      // LocalUserAuthorizedList (SDDL)
  std::u16string remote_user_authorized;     // RemoteUserAuthorizedList (SDDL)
  std::u16string remote_machine_authorized;  // RemoteMachineAuthorizedList (SDDL)
  std::int32_t secure_flags = 0;             // SecureFlags: 0, NET_FW_AUTHENTICATE_NONE
};

#endif  // VANTOREL_PLATFORM_FIREWALL_RULE_SEEN_H_
