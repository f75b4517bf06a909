#pragma once

#include <stdexcept>
#include <string>

// The one exception type for the program's own failures. Its message is shown to the
// user as it stands, so every thrower passes the exact text the user is meant to read.
class OrvalisError : public std::runtime_error {
public:
    explicit OrvalisError(const std::string& message) : std::runtime_error(message) {}
};
