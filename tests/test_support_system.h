// Between the shared test support and each system's file.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The process's environment, "NAME=value" each.
std::vector<std::string> system_environment();

// The environment a tool runs with: see run().
std::vector<std::string> environment_with(const std::vector<std::string>& env);

}  // namespace testing_support
