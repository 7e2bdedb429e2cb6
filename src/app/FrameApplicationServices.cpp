// FrameApplicationServices.cpp
//
// The lower layers' view of the frame: each answer comes from the frame
// object or the HTTP server, which the lower layers do not include.
#include "app/FrameApplicationServices.h"

#include "app/HttpServer.h"
#include "app/ZorvanApplication.h"
#include "util/ApplicationServices.h"

namespace {

class FrameApplicationServices : public ApplicationServices {
public:
    std::string DataFolderPath() override { return gZorvanApplication._dataFilePath; }
    std::string ResourceFilePath(const std::string& name) override
    {
        return gZorvanApplication.GetResourcesFilePath(name);
    }
    void SetProgressMessage(const std::string& operation, const std::string& message) override
    {
        gHttpServer.SetModalProgressMessage(operation, message);
    }
    bool IsOperationCanceled() override { return ::IsOperationCanceled(); }
};

}  // namespace

void RegisterFrameApplicationServices()
{
    static FrameApplicationServices services;
    SetApplicationServices(&services);
}
