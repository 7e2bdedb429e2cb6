// ScopedEnvironment.h
//
// An environment variable set, or unset, for one scope of a test; what was
// there before is put back when the scope ends.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

class ScopedEnvironment {
public:
    // A null value unsets the variable.
    ScopedEnvironment(const char* name, const char* value) : _name(name)
    {
        if (const char* before = std::getenv(name))
            _before = before;
        Set(value);
    }
    ~ScopedEnvironment() { Set(_before ? _before->c_str() : nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void Set(const char* value)
    {
        if (value)
            ::setenv(_name.c_str(), value, 1);
        else
            ::unsetenv(_name.c_str());
    }

    std::string _name;
    std::optional<std::string> _before;
};
