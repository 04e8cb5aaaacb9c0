// Require: a fixture helper's ASSERT. ASSERT_* can only stand in a function that returns
// nothing, so a helper that hands back a reference to what it looked up (a template, a child
// object, a component) uses this instead: when the thing is missing, the test stops here with
// a message naming it, instead of going on to dereference nothing.
//
//   GameObject& PlaceLevel(const std::string& path) {
//     auto t = Require(Resources::Load<Template>(path), "the template " + path);
//     return Require(Instantiate(*t), "an instance of " + path);
//   }
#pragma once

#include <gtest/gtest.h>

#include <source_location>
#include <stdexcept>
#include <string>
#include <utility>

namespace skewers::testing {

/// Thrown by Require; the test framework reports it and ends the test.
struct MissingFixture : std::runtime_error {
  using std::runtime_error::runtime_error;
};

/// `p` itself when it holds something (a pointer, a smart pointer, an optional): a reference to
/// it when it is a variable, the value when it is a temporary. Otherwise the test fails at the
/// caller's line with "missing: <what>" and stops.
template <class P>
P Require(P&& p, const std::string& what, std::source_location where = std::source_location::current()) {
  if (!p) {
    ADD_FAILURE_AT(where.file_name(), static_cast<int>(where.line())) << "missing: " << what;
    throw MissingFixture("missing: " + what);
  }
  return std::forward<P>(p);
}

}  // namespace skewers::testing
