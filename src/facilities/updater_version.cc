/*
 * Orders two semantic versions and decides from that whether an update is offered. Major, minor
 * and patch are compared first and the first difference settles the result; only a full tie goes
 * on to the pre-release texts, which are split at dots and compared identifier by identifier.
 */
#include "facilities/updater_version.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace lumeno::facilities {
namespace {

// Empty pieces are kept: "a..b" gives three identifiers, the middle one empty.
std::vector<std::string_view> identifiers(std::string_view text) {
  std::vector<std::string_view> out;
  while (true) {
    auto dot = text.find('.');
    out.push_back(text.substr(0, dot));
    if (dot == std::string_view::npos) return out;
    text = text.substr(dot + 1);
  }
}

bool numeric(std::string_view id) {
  return !id.empty() && std::all_of(id.begin(), id.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
}

int compare_identifier(std::string_view a, std::string_view b) {
  const bool an = numeric(a), bn = numeric(b);
  // Numeric identifiers rank below alphanumeric ones.
  if (an != bn) return an ? -1 : 1;
  if (an) {
    // Compared by length first so identifiers too long for any integer type still order.
    auto a_digits = a.substr(std::min(a.find_first_not_of('0'), a.size()));
    auto b_digits = b.substr(std::min(b.find_first_not_of('0'), b.size()));
    // Without leading zeros the longer number is larger, so 9 ranks below 10 although its text
    // sorts after it; "0" shrinks to nothing and equals "00".
    if (a_digits.size() != b_digits.size()) return a_digits.size() < b_digits.size() ? -1 : 1;
    return a_digits.compare(b_digits) < 0 ? -1 : (a_digits == b_digits ? 0 : 1);
  }
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compare_pre_release(std::string_view a, std::string_view b) {
  if (a.empty() || b.empty()) {
    // A release ranks above any of its pre-releases.
    if (a.empty() && b.empty()) return 0;
    return a.empty() ? 1 : -1;
  }
  auto as = identifiers(a), bs = identifiers(b);
  for (size_t i = 0; i < std::min(as.size(), bs.size()); ++i) {
    if (int c = compare_identifier(as[i], bs[i]); c != 0) return c;
  }
  if (as.size() == bs.size()) return 0;
  // With all shared identifiers equal, the longer list ranks higher: alpha comes before alpha.1.
  return as.size() < bs.size() ? -1 : 1;
}

}  // namespace

int compare_versions(const config::SemanticVersion& a, const config::SemanticVersion& b) {
  for (auto [x, y] : {std::pair{a.major, b.major}, std::pair{a.minor, b.minor}, std::pair{a.patch, b.patch}}) {
    if (x != y) return x < y ? -1 : 1;
  }
  return compare_pre_release(a.pre_release, b.pre_release);
}

bool offers_update(const config::SemanticVersion& running, const config::SemanticVersion& offered) {
  // Equal rank gives zero, so the running version is not offered again.
  return compare_versions(offered, running) > 0;
}

}  // namespace lumeno::facilities
