// ApplicationServices.cpp
//
// The registration point of the application's services and the defaults
// that answer before the application has registered them.
#include "util/ApplicationServices.h"

#include <atomic>

namespace {

class DefaultApplicationServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return ""; }
    std::string ResourceFilePath(const std::string& name) override { return name; }
    void SetProgressMessage(const std::string&, const std::string&) override {}
    bool IsOperationCanceled() override { return false; }
};

// Registered while static objects are constructed and read from any thread
// later, so the pointer is atomic (and constant-initialised, hence set before
// any constructor can register).
std::atomic<ApplicationServices*> gRegisteredServices{nullptr};

}  // namespace

void SetApplicationServices(ApplicationServices* services)
{
    gRegisteredServices.store(services);
}

ApplicationServices& GetApplicationServices()
{
    static DefaultApplicationServices defaults;
    ApplicationServices* registered = gRegisteredServices.load();
    return registered != nullptr ? *registered : defaults;
}
