// StepList.h
//
// A pass written as a list of named steps: each step is a member function
// returning "ok" or the message the pass ends with. The steps run in order
// and the first other status ends the pass; so does a step that sets the
// owner's "finished" flag, for a pass that ends early without an error.
#pragma once

#include <initializer_list>
#include <string>

template <class Owner>
using PassStep = std::string (Owner::*)();

template <class Owner>
std::string RunSteps(Owner& owner, std::initializer_list<PassStep<Owner>> steps, const bool* finished = nullptr)
{
    for (PassStep<Owner> step : steps) {
        const std::string status = (owner.*step)();
        if (status != "ok" || (finished && *finished))
            return status;
    }
    return "ok";
}
