// FrameApplicationServicesTest.cpp
//
// The frame registers itself as the lower layers' application services as
// soon as it exists: they see its data folder and its reference files.
#include <gtest/gtest.h>

#include "app/ZorvanApplication.h"
#include "records/EpcraAttachment.h"
#include "util/ApplicationServices.h"

TEST(FrameApplicationServices, LowerLayersSeeTheFramesFolders)
{
    const std::string saved = gZorvanApplication._dataFilePath;
    gZorvanApplication._dataFilePath = "/tmp/frame data";
    EXPECT_EQ(GetApplicationServices().DataFolderPath(), "/tmp/frame data");
    EXPECT_EQ(GetApplicationServices().ResourceFilePath("county_boundaries.txt"),
              gZorvanApplication.GetResourcesFilePath("county_boundaries.txt"));
    EXPECT_FALSE(GetApplicationServices().IsOperationCanceled());

    EpcraAttachment attachment;
    attachment.parentRecordId = "FAVR2024X";
    attachment.fileName = "plan.pdf";
    EXPECT_EQ(attachment.GetFilePath(), "/tmp/frame data/attachments/FAVR2024X/plan.pdf");
    gZorvanApplication._dataFilePath = saved;
}
