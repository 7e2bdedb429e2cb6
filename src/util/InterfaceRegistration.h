// InterfaceRegistration.h
//
// The registration point of an interface that a higher layer implements: the
// application registers its object while static objects are constructed (or
// a test registers its own), and any thread reads it later. Until one is
// registered, the caller's default answers.
#pragma once

#include <atomic>

template <class Interface>
class InterfaceRegistration {
public:
    // Constant-initialised, so it is set before any constructor can register.
    constexpr InterfaceRegistration() = default;
    InterfaceRegistration(const InterfaceRegistration&) = delete;
    InterfaceRegistration& operator=(const InterfaceRegistration&) = delete;

    // Null goes back to the default.
    void Register(Interface* registered) { _registered.store(registered); }
    Interface& RegisteredOr(Interface& defaults) const
    {
        Interface* registered = _registered.load();
        return registered != nullptr ? *registered : defaults;
    }

private:
    std::atomic<Interface*> _registered{nullptr};
};
