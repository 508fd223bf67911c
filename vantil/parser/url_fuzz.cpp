// Fuzzes the URL, URL path and e-mail address parsers.

#include <cstdint>

#include "vantil/parser/fuzz_support.hpp"
#include "vantil/parser/test_graphs.hpp"
#include "vantil/parser/url.hpp"

namespace vp = vantil::parser;
using vp::fuzzing::check_inside;
using vp::fuzzing::checked_match;
using vp::fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static vp::testing::url_graph g;
  const vp::fuzzing::input in(data, size);
  for (std::size_t start : in.starts()) {
    auto& u = *g.url;
    const bool url = checked_match(u, in, start);
    int schemes = 0, hosts = 0;
    for (auto* p : {u.http_scheme.get(), u.ftp_scheme.get(), u.mailto_scheme.get(),
                    u.file_scheme.get(), u.username.get(), u.password.get(), u.ipv4_address.get(),
                    u.ipv6_address.get(), u.dns_name.get()}) {
      require(url || !p->matched());
      check_inside(p->interval, u);
    }
    for (auto* p :
         {u.http_scheme.get(), u.ftp_scheme.get(), u.mailto_scheme.get(), u.file_scheme.get()})
      schemes += p->matched();
    for (auto* p : {u.ipv4_address.get(), u.ipv6_address.get(), u.dns_name.get()})
      hosts += p->matched();
    require(schemes <= 1);
    require(url ? hosts == (u.file_scheme->matched() ? 0 : 1) : hosts == 0);
    require(!u.password->matched() || u.username->matched());
    check_inside(u.port->interval, u);
    check_inside(u.path->interval, u);
    for (const auto* i : {&u.path->path, &u.path->query, &u.path->fragment})
      check_inside(*i, *u.path);

    auto& e = *g.email;
    const bool email = checked_match(e, in, start);
    for (auto* p :
         {e.local_part.get(), e.ipv4_address.get(), e.ipv6_address.get(), e.dns_name.get()}) {
      require(email || !p->matched());
      check_inside(p->interval, e);
    }

    checked_match(*g.path, in, start);
  }
  return 0;
}
