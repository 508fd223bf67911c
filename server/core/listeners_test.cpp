/*
 * Checks how socket entries become listener candidates and how the stop flag reaches the progress
 * object. The entries are built in memory and use numeric addresses, so no name has to be looked
 * up. The tests call resolve_listener directly and open no socket.
 */
#include "server/core/listeners.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>

namespace {

using namespace VexStr;

// A socket entry of a job description.
plist_ptr entry(std::initializer_list<std::pair<const char*, plist_t>> items) {
  // The dictionary takes over the values, so freeing it frees them too. In the calls below it is a
  // temporary that lives until resolve_listener returns.
  plist_ptr d(plist_new_dict());
  for (const auto& [key, value] : items) plist_dict_set_item(d.get(), key, value);
  return d;
}

std::vector<int> families(const listener& l) {
  std::vector<int> out;
  for (const addrinfo* a = l.addresses.get(); a; a = a->ai_next) out.push_back(a->ai_family);
  return out;
}

TEST(ResolveListener, ReadsTheEntryLikeTheServiceManager) {
  std::vector<listener> list;
  resolve_listener(list,
                   entry({{"SockNodeName", plist_new_string("127.0.0.1")},
                          {"SockServiceName", plist_new_uint(8080)}})
                       .get(),
                   false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].host, "127.0.0.1");
  EXPECT_EQ(list[0].service, "8080");
  EXPECT_FALSE(list[0].https);
  EXPECT_EQ(list[0].descriptor, -1);
  // One address, not one for each socket type, because the lookup asks for a TCP stream.
  EXPECT_EQ(families(list[0]), std::vector<int>{AF_INET});

  resolve_listener(list, entry({{"SockNodeName", plist_new_string("127.0.0.1")}}).get(), true);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].service, "4225");
  EXPECT_TRUE(list[1].https);

  // An entry without a text node name gives no candidate.
  resolve_listener(list, entry({{"SockServiceName", plist_new_string("8080")}}).get(), false);
  resolve_listener(list, entry({{"SockNodeName", plist_new_uint(1)}}).get(), false);
  EXPECT_EQ(list.size(), 2u);
}

TEST(ResolveListener, TheFamilyNarrowsTheAddresses) {
  std::vector<listener> list;
  // The lower-case spelling shows that the family is compared without regard to case.
  resolve_listener(
      list,
      entry({{"SockNodeName", plist_new_string("::1")}, {"SockFamily", plist_new_string("ipv6")}})
          .get(),
      false);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(families(list[0]), std::vector<int>{AF_INET6});
  resolve_listener(
      list,
      entry({{"SockNodeName", plist_new_string("::1")}, {"SockFamily", plist_new_string("IPv4")}})
          .get(),
      false);
  EXPECT_EQ(list.size(), 1u);  // an IPv6 address is no IPv4 address
  // An unknown family does not reject the entry; it is treated as unspecified, so the IPv4 address
  // is still found.
  resolve_listener(list,
                   entry({{"SockNodeName", plist_new_string("127.0.0.1")},
                          {"SockFamily", plist_new_string("IPv5")}})
                       .get(),
                   false);
  ASSERT_EQ(list.size(), 2u);
  for (const addrinfo* a = list[1].addresses.get(); a; a = a->ai_next)
    EXPECT_EQ(a->ai_protocol, IPPROTO_TCP);
}

TEST(ProcessProgress, CancelAnswersTheStopFlag) {
  EXPECT_FALSE(process_progress().cancel());
  stop_servers();  // no servers: only the flag
  EXPECT_TRUE(process_progress().cancel());
  // The flag is global and nothing else clears it, so later tests in the same process would
  // otherwise find it set.
  stop_flag = false;
}

}  // namespace
