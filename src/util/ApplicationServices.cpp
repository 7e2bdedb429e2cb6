// ApplicationServices.cpp
//
// The registration point of the application's services and the defaults
// that answer before the application has registered them.
#include "util/ApplicationServices.h"

#include "util/InterfaceRegistration.h"

namespace {

class DefaultApplicationServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return ""; }
    std::string ResourceFilePath(const std::string& name) override { return name; }
    void SetProgressMessage(const std::string&, const std::string&) override {}
    bool IsOperationCanceled() override { return false; }
};

InterfaceRegistration<ApplicationServices> gRegisteredServices;

}  // namespace

void SetApplicationServices(ApplicationServices* services)
{
    gRegisteredServices.Register(services);
}

ApplicationServices& GetApplicationServices()
{
    static DefaultApplicationServices defaults;
    return gRegisteredServices.RegisteredOr(defaults);
}
